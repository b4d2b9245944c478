// The page's input for the program: mouse, keys, close boxes and the page's
// focus, queued as the records of protocol.js, which the program takes each
// time it yields. The program's yield waits here too, for input or time.
import {
  InputClose, InputFocus, InputKey, InputMouse, MouseLeftDown, MouseLeftUp, MouseMove,
} from "./protocol.js";

// Windows' virtual keys for the keys the program and its buttons use.
const virtualKeys = {
  Tab: 9, Enter: 13, Shift: 16, Control: 17, Alt: 18, Escape: 27, " ": 32,
  ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Backspace: 8, F4: 115,
};

function virtualKey(event) {
  if (event.key in virtualKeys) return virtualKeys[event.key];
  if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3);
  if (/^Digit[0-9]$/.test(event.code)) return event.code.charCodeAt(5);
  return 0;
}

export class Input {
  // `windows` says which window is on top; `gesture()` is told of every
  // click and key press (the page may start its sound only then).
  constructor(windows, gesture) {
    this.windows = windows;
    this.gesture = gesture;
    this.events = [];
    this.waiter = null;
    this.resume = null;
    // A message to itself is how the program's yield gets back at once once
    // the browser has run what was waiting: no timer clamp or display
    // refresh holds it up.
    this.channel = new MessageChannel();
    this.channel.port1.onmessage = () => {
      const resume = this.resume;
      this.resume = null;
      if (resume) Input.run(resume);
    };
    document.addEventListener("keydown", (event) => {
      const handle = windows.top();
      const key = virtualKey(event);
      if (!handle || !key || event.target.tagName === "INPUT") return;
      this.gesture();
      this.queue([InputKey, handle, key, 1]);
      event.preventDefault();
    });
    document.addEventListener("keyup", (event) => {
      const handle = windows.top();
      const key = virtualKey(event);
      if (!handle || !key) return;
      this.queue([InputKey, handle, key, 0]);
      event.preventDefault();
    });
    for (const [name, gained] of [["blur", 0], ["focus", 1]]) {
      window.addEventListener(name, () => {
        const handle = windows.top();
        if (handle) this.queue([InputFocus, handle, gained]);
      });
    }
  }

  // A new window's mouse and close box.
  watch(handle, w) {
    const at = (event) => {
      const box = w.canvas.getBoundingClientRect();
      return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
    };
    w.close.addEventListener("click", () => this.queue([InputClose, handle]));
    w.canvas.addEventListener("mousedown", (event) => {
      if (event.button !== 0) return;
      this.gesture();
      this.windows.raise(handle);
      w.canvas.focus();
      this.queue([InputMouse, handle, ...at(event), MouseLeftDown]);
      event.preventDefault();
    });
    w.canvas.addEventListener("mouseup", (event) => {
      if (event.button === 0) this.queue([InputMouse, handle, ...at(event), MouseLeftUp]);
    });
    w.canvas.addEventListener("mousemove", (event) => {
      const last = this.events[this.events.length - 1];
      const move = [InputMouse, handle, ...at(event), MouseMove];
      if (last && last[0] === InputMouse && last[1] === handle && last[4] === MouseMove) {
        this.events[this.events.length - 1] = move;  // only the newest position counts
      } else {
        this.queue(move);
      }
    });
  }

  queue(event) {
    this.events.push(event);
    if (this.waiter) this.waiter();
  }

  take() {
    return this.events.shift() || null;
  }

  // The program's yield: back at once once the browser has run what was
  // waiting, or after `milliseconds` unless input comes first.
  yieldFor(milliseconds, wakeUp) {
    if (milliseconds <= 0) {
      this.resume = wakeUp;
      this.channel.port2.postMessage(0);
      return;
    }
    if (this.events.length) {
      wakeUp();  // input is waiting: back at once, without yielding
      return;
    }
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      this.waiter = null;
      Input.run(wakeUp);
    };
    const timer = setTimeout(finish, milliseconds);
    this.waiter = finish;
  }

  // Resumes the program where it yielded. Its exit unwinds the program with
  // an ExitStatus thrown through here, which is the end and no error.
  static run(resume) {
    try {
      resume();
    } catch (error) {
      if (!(error && error.name === "ExitStatus")) throw error;
    }
  }
}
