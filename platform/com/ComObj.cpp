/*
 * Serves and calls late-bound objects and creates them by ProgID. A DispatchObject keeps a table
 * of upper-cased member names; Invoke finds the member, copies it, and Call picks the method,
 * getter or setter by the invoke kind, while foreign exceptions are turned into EOleException. The
 * Ole* helpers take the object out of a Dispatch variant and hold it for the length of the call.
 * CreateOleObject reads the server library's name from the registry, gets that library's creation
 * export once per name through ServerEntry, and wraps the object it makes in a Dispatch variant.
 */
#include "platform/com/ComObj.h"

#include <mutex>
#include <utility>

#include "platform/os/DynLibs.h"
#include "platform/os/Registry.h"
#include "platform/rtl/SysUtils.h"

namespace com {

void RequireArgs(const std::vector<rtl::Variant>& args, size_t count) {
    // The count must match exactly: one argument passed where none are wanted raises just as a
    // missing one does.
    if (args.size() != count) throw EOleSysError("Invalid number of parameters.", DISP_E_BADPARAMCOUNT);
}

// ---- DispatchObject -----------------------------------------------------------------------

void DispatchObject::Method(std::string_view name, MethodHandler handler) {
    // The key is upper-cased here and again in every lookup, and each entry fills either the
    // method or the accessors, so registering a property's name as a method drops its getter and
    // setter.
    members_[rtl::UpperCase(name)] = Member{std::move(handler), nullptr, nullptr};
}

void DispatchObject::Property(std::string_view name, Getter getter, Setter setter) {
    members_[rtl::UpperCase(name)] = Member{nullptr, std::move(getter), std::move(setter)};
}

bool DispatchObject::HasMember(std::string_view name) const { return members_.count(rtl::UpperCase(name)) > 0; }

rtl::Variant DispatchObject::Invoke(std::string_view name, InvokeKind kind, std::vector<rtl::Variant>& args) {
    // The same upper-casing as registration, so any spelling of the name finds the member.
    auto it = members_.find(rtl::UpperCase(name));
    if (it == members_.end()) {
        throw EOleError("Method '" + std::string(name) + "' not supported by automation object");
    }
    // A copy: a handler may register members again while it runs.
    const Member member = it->second;
    try {
        return Call(member, kind, args);
    } catch (const rtl::Exception&) {
        throw;
    } catch (const std::exception& e) {
        const std::string what = e.what();
        throw EOleException(what.empty() ? "Exception occurred." : what);
    } catch (...) {
        throw EOleException("Exception occurred.");
    }
}

rtl::Variant DispatchObject::Call(const Member& m, InvokeKind kind, std::vector<rtl::Variant>& args) {
    // A method receives the arguments unchecked; counting them is the handler's job, for which
    // RequireArgs is offered.
    if (m.method) {
        if (kind == InvokeKind::PropertyPut) throw EOleSysError("Member not found.", DISP_E_MEMBERNOTFOUND);
        return m.method(args);
    }
    if (kind == InvokeKind::PropertyPut) {
        if (!m.setter) throw EOleSysError("Member not found.", DISP_E_MEMBERNOTFOUND);
        RequireArgs(args, 1);
        m.setter(args[0]);
        return {};
    }
    // Any kind other than a put reads the property and needs zero arguments, so a Method call with
    // one argument on a property raises Invalid number of parameters.
    RequireArgs(args, 0);
    return m.getter();
}

// ---- Calling ------------------------------------------------------------------------------

namespace {
std::shared_ptr<IDispatch> ObjectOf(const rtl::Variant& obj) {
    // A variant of any other type, or a Dispatch variant holding no object, raises the same error.
    std::shared_ptr<IDispatch> d;
    if (obj.Type() == rtl::VarType::Dispatch) d = obj.AsDispatch();
    if (!d) throw EOleError("Variant does not reference an automation object");
    return d;
}
}  // namespace

rtl::Variant OleCall(const rtl::Variant& obj, std::string_view method, std::vector<rtl::Variant>& args) {
    // Hold the object for the call: the callee may be released through the variant meanwhile.
    const std::shared_ptr<IDispatch> d = ObjectOf(obj);
    return d->Invoke(method, InvokeKind::Method, args);
}

rtl::Variant OleCall(const rtl::Variant& obj, std::string_view method, std::initializer_list<rtl::Variant> args) {
    // The arguments are copied into a vector the callee may change; those changes never reach the
    // caller.
    std::vector<rtl::Variant> copy(args);
    return OleCall(obj, method, copy);
}

rtl::Variant OleGet(const rtl::Variant& obj, std::string_view prop) {
    const std::shared_ptr<IDispatch> d = ObjectOf(obj);
    std::vector<rtl::Variant> none;
    return d->Invoke(prop, InvokeKind::PropertyGet, none);
}

void OleSet(const rtl::Variant& obj, std::string_view prop, const rtl::Variant& value) {
    const std::shared_ptr<IDispatch> d = ObjectOf(obj);
    std::vector<rtl::Variant> args{value};
    d->Invoke(prop, InvokeKind::PropertyPut, args);
}

// ---- CreateOleObject ----------------------------------------------------------------------

namespace {

// Server libraries stay loaded for the life of the process: the objects they made, and the
// code that frees them, live in them.
KpaCreateObjectProc ServerEntry(const std::string& library) {
    // Only the creation entry is cached, keyed by the library text exactly as given. A failed load
    // or a missing export is not cached, so it is tried again on the next request.
    static std::mutex lock;
    static std::map<std::string, KpaCreateObjectProc> loaded;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = loaded.find(library); it != loaded.end()) return it->second;
    os::LibHandle lib = os::LoadLibrary(library);
    if (!lib) throw EOleSysError("Server library could not be loaded", HRESULT_MOD_NOT_FOUND);
    auto entry = reinterpret_cast<KpaCreateObjectProc>(os::GetProcAddress(lib, kCreateObjectExport));
    if (!entry) {
        // A library without the export is released again before the error, as no object from it
        // can exist yet.
        os::FreeLibrary(lib);
        throw EOleSysError("Error in the DLL", CO_E_ERRORINDLL);
    }
    loaded.emplace(library, entry);
    return entry;
}

}  // namespace

rtl::Variant CreateOleObject(std::string_view progId) {
    // A ProgID is one key name; a path would reach some other key.
    if (progId.empty() || progId.find('\\') != std::string_view::npos) {
        throw EOleSysError("Invalid class string", CO_E_CLASSSTRING);
    }
    os::TRegistry reg;
    reg.RootKey = os::HKEY_CLASSES_ROOT;
    // The ProgID key must exist; the library name then comes from the default value of its
    // InprocServer32 subkey, and a missing subkey leaves the name empty.
    if (!reg.OpenKeyReadOnly(progId)) throw EOleSysError("Invalid class string", CO_E_CLASSSTRING);
    std::string library;
    if (reg.OpenKeyReadOnly("InprocServer32")) {
        try {
            library = rtl::Trim(reg.ReadString(""));
        } catch (const os::ERegistryException&) {
            library.clear();  // a default value that is not text names no library
        }
    }
    if (library.empty()) throw EOleSysError("Class not registered", REGDB_E_CLASSNOTREG);

    const KpaCreateObjectProc entry = ServerEntry(library);
    std::shared_ptr<IDispatch> obj;
    bool made = false;
    const std::string id(progId);
    try {
        // The export fills obj; a false return and an empty pointer both count as a refusal.
        made = entry(id.c_str(), &obj);
    } catch (...) {
        made = false;  // a hand-written export let a failure out; it still counts as a refusal
    }
    if (!made || !obj) throw EOleSysError("ClassFactory cannot supply requested class", CLASS_E_CLASSNOTAVAILABLE);
    return DispatchVariant(std::move(obj));
}

}  // namespace com
