// The program's top-level windows on the page: each one a canvas under a
// title bar of the page's, with a close box. The most recently shown or
// clicked window is on top and has the keyboard. The program's pictures are
// painted at most once per display refresh, the newest of each window.
const titleBar = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--title-bar"));

export class Windows {
  // `heap()` is the program's memory; `made(handle, window)` is told of each
  // new window, for its input.
  constructor(screen, width, height, heap, made) {
    this.screen = screen;
    this.heap = heap;
    this.width = width;
    this.height = height;
    this.made = made;
    this.all = new Map();  // handle -> { element, canvas, context, label, close, picture, painted, shown }
    this.order = [];       // handles, the top one last
    this.main = 0;         // the first window shown: its title is the page's
    this.painting = false;
    screen.style.width = width + "px";
    screen.style.height = height + "px";
  }

  changed(handle, visible, minimised, x, y, width, height, title) {
    let w = this.all.get(handle);
    if (!w) {
      if (!visible) return;
      w = this.make(handle);
    }
    w.label.textContent = title;
    w.element.style.display = visible && !minimised ? "" : "none";
    w.element.style.left = x + "px";
    w.element.style.top = (y - titleBar) + "px";
    if (w.canvas.width !== width || w.canvas.height !== height) {
      w.canvas.width = Math.max(width, 0);
      w.canvas.height = Math.max(height, 0);
      w.painted = null;
    }
    if (visible && !w.shown) {
      w.shown = true;
      this.raise(handle);
      if (!this.main) this.main = handle;
    }
    if (handle === this.main || this.all.size === 1) document.title = title;
  }

  destroyed(handle) {
    const w = this.all.get(handle);
    if (!w) return;
    w.element.remove();
    this.all.delete(handle);
    this.order = this.order.filter((h) => h !== handle);
    if (handle === this.main) this.main = 0;
  }

  // The window's picture is `width` by `height` RGBA pixels at `address` in
  // the program's memory, until its next picture.
  surface(handle, address, width, height) {
    const w = this.all.get(handle);
    if (!w) return;
    w.picture = { address, width, height };
    if (!this.painting) {
      this.painting = true;
      requestAnimationFrame(() => this.paint());
    }
  }

  raise(handle) {
    this.order = this.order.filter((h) => h !== handle);
    this.order.push(handle);
    this.order.forEach((h, i) => {
      const w = this.all.get(h);
      if (w) w.element.style.zIndex = String(i + 1);
    });
  }

  top() {
    return this.order.length ? this.order[this.order.length - 1] : 0;
  }

  make(handle) {
    const element = document.createElement("div");
    element.className = "window";
    element.dataset.handle = String(handle);
    const bar = document.createElement("div");
    bar.className = "bar";
    const label = document.createElement("span");
    const close = document.createElement("button");
    close.textContent = "\u00d7";
    close.title = "Close";
    bar.append(label, close);
    const canvas = document.createElement("canvas");
    canvas.tabIndex = 0;
    element.append(bar, canvas);
    this.screen.append(element);
    const w = { element, canvas, context: canvas.getContext("2d"), label, close, picture: null, painted: null,
                shown: false };
    this.all.set(handle, w);
    this.made(handle, w);
    return w;
  }

  paint() {
    this.painting = false;
    const heap = this.heap();
    for (const w of this.all.values()) {
      const p = w.picture;
      if (!p || p === w.painted) continue;
      w.painted = p;
      const bytes = p.width * p.height * 4;
      // A copy: ImageData cannot take the program's shared memory.
      const pixels = new Uint8ClampedArray(heap.slice(p.address, p.address + bytes).buffer);
      w.context.putImageData(new ImageData(pixels, p.width, p.height), 0, 0);
    }
  }
}
