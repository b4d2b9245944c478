// The module table behind LoadLibraryA, GetProcAddress and FreeLibrary.
#include "kernel32/modules.h"

#include <cctype>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "internal.h"
#include "kernel32/lasting.h"
#include "testing.h"

namespace {

// One exported name and its address; withdrawn hides it from GetProcAddress while it keeps its
// place in the list.
struct Entry {
    std::string name;
    FARPROC address;
    bool withdrawn;
};

// A registered library, whose address is the HMODULE handed out. withdrawn makes LoadLibraryA fail
// on it but leaves loaded handles working; loadCount rises with each LoadLibraryA and falls with
// each FreeLibrary, and GetProcAddress and PlatformLoadedModule accept the handle only while it is
// above 0.
struct Module {
    std::string fileName;
    std::vector<Entry> entries;
    bool withdrawn = false;
    // Set only by PlatformModuleAddCopy; a library registered without it can never be overwritten
    // by a copy.
    bool addedByTest = false;
    int loadCount = 0;
};

struct Table {
    std::mutex lock;
    std::vector<Module*> modules;  // never freed: handles stay valid for the process
};

Table& RawTable() { return Lasting<Table>(); }

// Set by PlatformModulesInstall and run at most once, by TheTable, before the first lookup.
void (*installer)() = nullptr;

// The table, with the stand-in libraries registered before its first use.
Table& TheTable() {
    // The installer runs before any caller takes table.lock, so the registrations it makes can
    // take the lock themselves.
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (installer != nullptr) installer();
    });
    return RawTable();
}

// Letters are compared without case through tolower; the cast to unsigned char keeps bytes above
// 127 from reaching tolower as negative values. Names of different lengths never match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The file part of a library name, with ".dll" added when it has no
// extension, as LoadLibraryA does.
std::string LibraryName(const char* fileName) {
    std::string name(fileName);
    // Example: C:\games\D3D9 keeps D3D9 and becomes D3D9.dll; x.dir/sound becomes sound.dll,
    // because the dot is looked for only after the directory is cut off.
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.find('.') == std::string::npos) name += ".dll";
    return name;
}

Module* Find(Table& table, const std::string& name) {
    for (Module* module : table.modules)
        if (SameName(module->fileName, name)) return module;
    return nullptr;
}

// Handles are compared as addresses rather than dereferenced, so a handle the table never made
// gives null and is never read.
Module* FromHandle(Table& table, HMODULE handle) {
    for (Module* module : table.modules)
        if (reinterpret_cast<HMODULE>(module) == handle) return module;
    return nullptr;
}

std::vector<void (*)()>& ExitHooks() { return Lasting<std::vector<void (*)()>>(); }

}  // namespace

void PlatformModuleRegister(const char* fileName, const PlatformExport* exports, size_t count) {
    // Reaches the table through RawTable, not TheTable, so registering never triggers the
    // installer; it can run from static initialisers and from inside the installer.
    Table& table = RawTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* made = nullptr;
    Module* module = nullptr;
    try {
        const std::string name = LibraryName(fileName);
        module = Find(table, name);
        if (module == nullptr) {
            made = new Module;
            made->fileName = name;
            table.modules.push_back(made);
            module = made;
            // made is cleared once the table owns the module, so the catch below deletes only a
            // module that never got into the table.
            made = nullptr;
        }
        // Registering an existing name keeps its Module, and so its handle, load count and
        // withdrawn flag; only the entries are replaced.
        module->entries.clear();
        for (size_t i = 0; i < count; ++i) module->entries.push_back({exports[i].name, exports[i].address, false});
    } catch (const std::bad_alloc&) {
        // Without memory the library is missing or has no entries: loading
        // it, or looking its entries up, fails.
        delete made;
        // Clearing also removes a half-copied list, so no library is left with only some of its
        // entries.
        if (module != nullptr) module->entries.clear();
    }
}

void PlatformModulesInstall(void (*registerAll)()) { installer = registerAll; }

void PlatformAtExit(void (*hook)()) {
    try {
        ExitHooks().push_back(hook);
    } catch (const std::bad_alloc&) {
        // The hook does not run at exit.
    }
}

void PlatformRunExitHooks() {
    std::vector<void (*)()>& hooks = ExitHooks();
    // Taking each hook off before calling it runs them last-registered first, runs each at most
    // once, and still runs a hook that a running hook adds.
    while (!hooks.empty()) {
        void (*hook)() = hooks.back();
        hooks.pop_back();
        hook();
    }
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* module = nullptr;
    try {
        // LibraryName allocates, so running out of memory here becomes ERROR_NOT_ENOUGH_MEMORY
        // instead of an exception.
        module = Find(table, LibraryName(fileName));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (module == nullptr || module->withdrawn) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Every load of a name returns the same handle; after two loads it takes two FreeLibrary calls
    // before the handle is refused.
    ++module->loadCount;
    return reinterpret_cast<HMODULE>(module);
}

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR procName) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* module = FromHandle(table, handle);
    // The handle must be one the table made and still loaded; a library withdrawn after loading is
    // still served.
    if (module == nullptr || module->loadCount == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Values below 0x10000 are ordinals; no stand-in library exports by ordinal.
    if (reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Names match exactly, case included. The first entry with the name decides: if it is
    // withdrawn the search stops, so a later entry of the same name is not returned.
    for (const Entry& entry : module->entries)
        if (entry.name == procName) {
            if (entry.withdrawn) break;
            return entry.address;
        }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE handle) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* module = FromHandle(table, handle);
    if (module == nullptr || module->loadCount == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // The module stays in the table at 0, so a freed handle is refused and a later LoadLibraryA
    // gives the same address back.
    --module->loadCount;
    return TRUE;
}

HMODULE PlatformLoadedModule(const char* fileName) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* module = nullptr;
    try {
        module = Find(table, LibraryName(fileName));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Sets no last error; GetModuleHandleA does that. A withdrawn library that is still loaded is
    // found.
    if (module == nullptr || module->loadCount == 0) return nullptr;
    return reinterpret_cast<HMODULE>(module);
}

bool PlatformModuleWithdraw(const char* fileName) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* module = Find(table, LibraryName(fileName));
    if (module == nullptr) return false;
    // Only later LoadLibraryA calls fail; handles already loaded keep working.
    module->withdrawn = true;
    return true;
}

bool PlatformModuleWithdrawEntry(const char* fileName, const char* entryName) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* module = Find(table, LibraryName(fileName));
    if (module == nullptr) return false;
    // Only the first entry of that name is marked, the one GetProcAddress would find.
    for (Entry& entry : module->entries)
        if (entry.name == entryName) {
            entry.withdrawn = true;
            return true;
        }
    return false;
}

bool PlatformModuleAddCopy(const char* fileName, const char* sourceFileName) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::string name = LibraryName(fileName);
    Module* source = Find(table, LibraryName(sourceFileName));
    Module* module = Find(table, name);
    // A copy may replace an earlier copy but never a registered library; the source may itself be
    // withdrawn.
    if (source == nullptr || (module != nullptr && !module->addedByTest)) return false;
    if (module == nullptr) {
        module = new Module;
        module->fileName = name;
        table.modules.push_back(module);
    }
    module->withdrawn = false;
    // The copy starts with every entry available; a copy made again over an earlier one keeps that
    // one's load count.
    module->entries = source->entries;
    for (Entry& entry : module->entries) entry.withdrawn = false;
    module->addedByTest = true;
    return true;
}

void PlatformModulesRestore() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    for (Module* module : table.modules) {
        // A library a test added stays known, so that handles to it remain
        // valid, but it can no longer be loaded.
        module->withdrawn = module->addedByTest;
        // Load counts are left as they are.
        for (Entry& entry : module->entries) entry.withdrawn = false;
    }
}

int PlatformModuleLoadCount(const char* fileName) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Module* module = Find(table, LibraryName(fileName));
    // Unknown names give 0, the same as a known library that is not loaded.
    return module == nullptr ? 0 : module->loadCount;
}
