/*
 * Implements the socket connection component and the process-wide transport factory it draws on.
 * The property setters keep Address and Host apart and close an open connection when the server
 * name or GUID changes. DoConnect picks a target from Address or Host, or asks the object broker
 * for one, and passes it to ConnectTo. ConnectTo creates the server by ProgID for a local address;
 * for any other address it asks a fresh transport from the factory to connect. The transport is
 * held in transport_ until DoDisconnect, and GetConnected is true exactly while appServer_ holds a
 * dispatch object.
 */
#include "platform/data/SConnect.h"

#include <cctype>
#include <exception>
#include <mutex>
#include <set>

#include "platform/com/ComObj.h"
#include "platform/os/Registry.h"

namespace data {

using rtl::Format;
using rtl::Variant;

namespace {
// Function-local statics are built on first use, so the lock and the factory exist before any
// caller reaches them; SetSocketTransportFactory and ConnectTo both take this lock.
std::mutex& FactoryLock() {
    static std::mutex m;
    return m;
}
SocketTransportFactory& Factory() {
    static SocketTransportFactory f;
    return f;
}

// Accepts only the braced 38-character form, with dashes at fixed offsets and hex digits
// everywhere else; a 36-character text without braces is rejected.
bool IsGuidText(std::string_view s) {
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        // Offsets 9, 14, 19 and 24 must hold dashes; every other inner position must be a hex
        // digit in either case.
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}
}  // namespace

SocketTransportFactory SetSocketTransportFactory(SocketTransportFactory factory) {
    std::lock_guard<std::mutex> lock(FactoryLock());
    // The swap leaves the previous factory in the parameter, so it can be returned and later
    // reinstalled by the caller.
    std::swap(Factory(), factory);
    return factory;
}

bool IsLocalAddress(std::string_view address) {
    const std::string a = rtl::Trim(address);
    return a == "127.0.0.1" || rtl::SameText(a, "localhost");
}

TSocketConnection::TSocketConnection(rtl::TComponent* owner) : TCustomRemoteServer(owner) {}

const rtl::ClassInfo& TSocketConnection::StaticClassInfo() {
    // Built once; the defaults 211 and true match the field initializers, so a freshly constructed
    // component equals the published defaults.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TSocketConnection>("TSocketConnection", &TCustomRemoteServer::StaticClassInfo())
            .Str("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress)
            .Str("Host", &TSocketConnection::Host, &TSocketConnection::SetHost)
            .Object<TCustomObjectBroker>("ObjectBroker", &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker)
            .Int("Port", &TSocketConnection::Port, &TSocketConnection::SetPort, 211)
            .Str("ServerGUID", &TSocketConnection::ServerGUID, &TSocketConnection::SetServerGUID)
            .Str("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName)
            .Bool("SupportCallbacks", &TSocketConnection::SupportCallbacks, &TSocketConnection::SetSupportCallbacks, true)
            .Build();
    return info;
}

void TSocketConnection::SetAddress(const std::string& v) {
    // Only a non-empty value clears Host; setting Address to "" leaves Host as it was.
    if (!v.empty()) host_.clear();
    address_ = v;
}

void TSocketConnection::SetHost(const std::string& v) {
    if (!v.empty()) address_.clear();
    host_ = v;
}

void TSocketConnection::SetServerName(const std::string& v) {
    if (v == serverName_) return;
    // While the component is being loaded nothing is open yet, so Close is skipped.
    if (!IsLoading()) Close();
    serverName_ = v;
}

void TSocketConnection::SetServerGUID(const std::string& v) {
    if (v == serverGUID_) return;
    // The check runs before Close, so an invalid text raises and leaves both the connection and
    // the old GUID untouched.
    if (!v.empty() && !IsGuidText(v)) throw rtl::EConvertError(Format("'%s' is not a valid GUID value", {v}));
    if (!IsLoading()) Close();
    serverGUID_ = v;
}

void TSocketConnection::SetObjectBroker(TCustomObjectBroker* v) {
    // Unregistering from the old broker first stops it notifying this component after it has been
    // replaced.
    if (objectBroker_) objectBroker_->RemoveFreeNotification(this);
    objectBroker_ = v;
    if (v) v->FreeNotification(this);
}

void TSocketConnection::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TCustomRemoteServer::Notification(component, operation);
    // Clears the pointer when the broker is destroyed, so DoConnect never calls into a freed
    // broker.
    if (operation == rtl::TOperation::opRemove && component == objectBroker_) objectBroker_ = nullptr;
}

void TSocketConnection::Destroy() {
    // Quietly: the owner's handlers may already be gone.
    DoDisconnect();
    // Detaching the broker before the base teardown stops a later free notification from reaching
    // this half-destroyed object.
    SetObjectBroker(nullptr);
    TCustomRemoteServer::Destroy();
}

bool TSocketConnection::GetConnected() const { return appServer_.Type() == rtl::VarType::Dispatch; }

void TSocketConnection::SetAppServer(const Variant& server) {
    if (server.IsEmpty() || server.IsNull()) {
        DoDisconnect();
        return;
    }
    if (server.Type() != rtl::VarType::Dispatch) throw com::EOleError("Variant does not reference an automation object");
    // Any transport from an earlier open is released before the new server is stored.
    DoDisconnect();
    appServer_ = server;
}

void TSocketConnection::DoDisconnect() {
    // The server is released before the transport's Disconnect, which the transport contract
    // expects.
    appServer_ = Variant();
    if (transport_) {
        transport_->Disconnect();
        transport_.reset();
    }
}

void TSocketConnection::DoConnect() {
    if (serverName_.empty() && serverGUID_.empty()) {
        throw ESocketConnectionError(Format("Cannot connect, %s must contain a valid ServerName or ServerGUID", {Name()}));
    }
    if (!objectBroker_) {
        // Address wins over Host when both are set, although the setters normally leave only one
        // filled.
        const std::string& target = !address_.empty() ? address_ : host_;
        if (rtl::Trim(target).empty()) throw ESocketConnectionError("No address or host set");
        appServer_ = ConnectTo(target, port_);
        return;
    }
    // Ask the broker until a computer answers; each one that fails is reported and not tried again.
    std::exception_ptr lastFailure;
    // Names are stored uppercased, so "srv1" and "SRV1" count as the same computer.
    std::set<std::string> tried;
    while (true) {
        std::string computer;
        try {
            computer = serverName_.empty() ? objectBroker_->GetComputerForGUID(serverGUID_)
                                           : objectBroker_->GetComputerForProgID(serverName_);
        } catch (const rtl::Exception&) {
            // When the broker can name no more computers, the last connection failure is raised in
            // preference to the broker's own error.
            if (lastFailure) std::rethrow_exception(lastFailure);
            throw;
        }
        // A repeated name ends the search. For example, the broker answers A, A fails, then it
        // answers A again: A's failure is rethrown.
        if (!tried.insert(rtl::UpperCase(computer)).second) {
            if (lastFailure) std::rethrow_exception(lastFailure);
            throw ESocketConnectionError("No servers available");
        }
        int port = objectBroker_->GetPortForComputer(computer);
        // A broker port of zero or less falls back to the Port property.
        if (port <= 0) port = port_;
        try {
            appServer_ = ConnectTo(computer, port);
        } catch (const rtl::Exception&) {
            lastFailure = std::current_exception();
            // Reporting the failure lets the broker steer its next answer away from this computer.
            objectBroker_->SetConnectStatus(computer, false);
            continue;
        }
        objectBroker_->SetConnectStatus(computer, true);
        return;
    }
}

std::string TSocketConnection::LocalProgID() const {
    if (!serverName_.empty()) return serverName_;
    os::TRegistry reg;
    reg.RootKey = os::HKEY_CLASSES_ROOT;
    std::string progId;
    // Reads the default value of the class's ProgID key, and only when that value is a string.
    if (reg.OpenKeyReadOnly("CLSID\\" + serverGUID_ + "\\ProgID") && reg.GetDataType("") == os::RegDataType::String) {
        progId = rtl::Trim(reg.ReadString(""));
    }
    if (progId.empty()) throw com::EOleSysError("Class not registered", com::REGDB_E_CLASSNOTREG);
    return progId;
}

Variant TSocketConnection::ConnectTo(const std::string& address, int port) {
    if (IsLocalAddress(address)) return com::CreateOleObject(LocalProgID());
    SocketTransportFactory factory;
    {
        std::lock_guard<std::mutex> lock(FactoryLock());
        // The factory is copied under the lock and called outside it, so a concurrent
        // SetSocketTransportFactory cannot change it during this connect.
        factory = Factory();
    }
    const std::string where = Format("%s:%d", {address, port});
    std::unique_ptr<ISocketTransport> transport = factory ? factory() : nullptr;
    if (!transport) throw ESocketConnectionError("Unable to connect to " + where + ": the network transport is not available");
    Variant server = transport->Connect(address, port, serverName_, serverGUID_);
    // When the result is not a dispatch object, the transport is disconnected and then destroyed
    // on throw, since it was never stored in transport_.
    if (server.Type() != rtl::VarType::Dispatch) {
        transport->Disconnect();
        throw ESocketConnectionError("Unable to connect to " + where + ": the server gave no application server");
    }
    // The transport is kept only after a successful connect, so that DoDisconnect ends this
    // session.
    transport_ = std::move(transport);
    return server;
}

}  // namespace data
