/*
 * Implements an in-memory dataset that either opens empty from its FieldDefs or fetches a data
 * packet from a provider through the remote server. CreateDataSet sets creating_ so that
 * InternalOpen skips the provider. Otherwise InternalOpen calls AS_GetRecords and LoadPacket
 * builds fields and records from the reply. ApplyUpdates turns the change log into a delta, calls
 * AS_ApplyUpdates, keeps the refused changes in reconcileErrors_ and merges only the accepted
 * ones. Server() is the check that fetching and applying share: it raises when ProviderName or
 * RemoteServer is missing.
 */
#include "platform/data/DBClient.h"

#include <algorithm>

#include "platform/data/DBFilter.h"
#include "platform/com/ComObj.h"

namespace data {

using rtl::Variant;

const rtl::ClassInfo& TCustomRemoteServer::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomRemoteServer>("TCustomRemoteServer", &TCustomConnection::StaticClassInfo()).Build();
    return info;
}

Variant TCustomRemoteServer::GetServer() {
    // Opens on demand, so callers need not connect first; AppServer is Empty until the connection
    // is open.
    if (!Connected()) Open();
    return AppServer();
}

TClientDataSet::TClientDataSet(rtl::TComponent* owner) : TDataSet(owner) {}

const rtl::ClassInfo& TClientDataSet::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TClientDataSet>("TClientDataSet", &TDataSet::StaticClassInfo())
            .Object<TIndexDefs>("IndexDefs", &TClientDataSet::IndexDefs, nullptr)
            .Str("IndexFieldNames", &TClientDataSet::IndexFieldNames, &TClientDataSet::SetIndexFieldNames)
            .Str("IndexName", &TClientDataSet::IndexName, &TClientDataSet::SetIndexName)
            .Str("ProviderName", &TClientDataSet::ProviderName, &TClientDataSet::SetProviderName)
            .Bool("ReadOnly", &TClientDataSet::ReadOnly, &TClientDataSet::SetReadOnly, false)
            .Object<TCustomRemoteServer>("RemoteServer", &TClientDataSet::RemoteServer, &TClientDataSet::SetRemoteServer)
            .Build();
    return info;
}

void TClientDataSet::SetProviderName(const std::string& v) { providerName_ = v; }

void TClientDataSet::SetRemoteServer(TCustomRemoteServer* v) {
    // Unregisters from the old server before replacing it. Registering with the new one lets
    // Notification clear the pointer when that server is destroyed.
    if (remoteServer_) remoteServer_->RemoveFreeNotification(this);
    remoteServer_ = v;
    if (v) v->FreeNotification(this);
}

void TClientDataSet::Destroy() {
    // Detaching first removes this dataset's registration from a server that may outlive it.
    SetRemoteServer(nullptr);
    TDataSet::Destroy();
}

void TClientDataSet::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TDataSet::Notification(component, operation);
    // After removal, Server() raises "Missing data provider" instead of using a destroyed object.
    if (operation == rtl::TOperation::opRemove && component == remoteServer_) remoteServer_ = nullptr;
}

void TClientDataSet::CreateDataSet() {
    CheckInactive();
    // InternalOpen reads creating_ during Open. It is reset on both success and failure, so a
    // later plain Open fetches from the provider.
    creating_ = true;
    try {
        Open();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
}

void TClientDataSet::AddIndex(const std::string& name, const std::string& fields, TIndexOptions options) {
    if (Active()) {
        CheckBrowseMode();
        size_t start = 0;
        // Checks each semicolon-separated part through FieldByName, which raises for an unknown
        // field, before the definition is added. For "Name; City;" it checks "Name" and "City" and
        // skips the trailing empty part. A closed dataset checks nothing.
        while (start <= fields.size()) {
            const size_t end = fields.find(';', start);
            const std::string field = rtl::Trim(std::string_view(fields).substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (!field.empty()) FieldByName(field);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    IndexDefs()->Add(name, fields, options);
}

Variant TClientDataSet::Server() {
    if (providerName_.empty() || !remoteServer_) DatabaseError("Missing data provider or data packet", this);
    return remoteServer_->GetServer();
}

void TClientDataSet::InternalOpen() {
    if (creating_) {
        if (FieldDefs()->Count() == 0) DatabaseError("Cannot create a dataset without field definitions", this);
        BindFields();
        return;
    }
    LoadPacket(com::OleCall(Server(), "AS_GetRecords", {providerName_}));
}

// Packet layout: a one-dimensional array whose element 0 holds field names and element 1 holds
// type names, with one row array per record from element 2 on. For [names, types, row, row], two
// records are loaded.
void TClientDataSet::LoadPacket(const Variant& packet) {
    auto invalid = [this] { DatabaseError("Invalid data packet", this); };
    auto vector = [](const Variant& v) -> const std::vector<Variant>* {
        if (!v.IsArray() || v.Arr().DimCount() != 1) return nullptr;
        return &v.Arr().Items();
    };
    const std::vector<Variant>* parts = vector(packet);
    if (!parts || parts->size() < 2) invalid();
    const std::vector<Variant>* names = vector((*parts)[0]);
    const std::vector<Variant>* types = vector((*parts)[1]);
    if (!names || !types || names->empty() || names->size() != types->size()) invalid();
    FieldDefs()->Clear();
    for (size_t i = 0; i < names->size(); ++i) {
        const std::string name = rtl::Trim((*names)[i].AsString());
        // A type that is not a string becomes -1. It is rejected below together with unknown names
        // and types whose value kind is None.
        const int type = (*types)[i].IsStr() ? FieldTypeEnum().ValueOf((*types)[i].AsString()) : -1;
        if (name.empty() || type < 0 || detail::KindOf(static_cast<TFieldType>(type)) == detail::ValueKind::None) invalid();
        FieldDefs()->Add(name, static_cast<TFieldType>(type));
    }
    // Fields are bound before any record is loaded, so LoadRecord has them.
    BindFields();
    for (size_t r = 2; r < parts->size(); ++r) {
        const std::vector<Variant>* row = vector((*parts)[r]);
        if (!row || row->size() != names->size()) invalid();
        LoadRecord(*row);
    }
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckActive();
    CheckBrowseMode();
    // Cleared on every call, so an empty change log returns 0 with no errors left over from an
    // earlier call.
    reconcileErrors_.clear();
    const std::vector<Change> changes = Changes();
    if (changes.empty()) return 0;
    const Variant server = Server();

    std::vector<Variant> names;
    for (int i = 0; i < FieldCount(); ++i) names.push_back(Fields(i)->FieldName());
    // Delta layout: element 0 holds the field names, then one entry per change: [kind, original
    // values or Null, current values or Null].
    std::vector<Variant> delta{rtl::VarArrayOf(std::move(names))};
    for (const Change& c : changes) {
        delta.push_back(rtl::VarArrayOf({static_cast<int>(c.kind), c.original ? rtl::VarArrayOf(*c.original) : Variant::Null(),
                                         c.current ? rtl::VarArrayOf(*c.current) : Variant::Null()}));
    }
    std::vector<Variant> args{providerName_, rtl::VarArrayOf(std::move(delta)), maxErrors, Variant()};
    const int errorCount = com::OleCall(server, "AS_ApplyUpdates", args).AsInteger();
    if (errorCount < 0) DatabaseError("Invalid data packet", this);

    std::vector<const Record*> refused;
    // The fourth argument is read back as the error list. Each entry is [1-based change index,
    // message, ...]. With three changes, [[2, "key violation"]] refers to changes[1]. Entries with
    // a non-numeric or out-of-range index are skipped.
    if (args[3].IsArray() && args[3].Arr().DimCount() == 1) {
        for (const Variant& e : args[3].Arr().Items()) {
            if (!e.IsArray() || e.Arr().DimCount() != 1 || e.Arr().Length() < 2) continue;
            const Variant& index = e.Arr().At(e.Arr().LowBound());
            if (!index.IsNumeric()) continue;
            const int64_t i = index.AsInt64();
            if (i < 1 || i > static_cast<int64_t>(changes.size())) continue;
            const Change& c = changes[static_cast<size_t>(i - 1)];
            reconcileErrors_.push_back({static_cast<int>(i), c.kind, rtl::VarToStr(e.Arr().At(e.Arr().LowBound() + 1))});
            refused.push_back(c.record);
        }
    }
    // Example: with maxErrors 0 and errorCount 1, nothing is merged. With maxErrors -1, two errors
    // and refused records R2 and R3, every change on other records is merged.
    if (errorCount == 0) {
        MergeChanges(nullptr);
    } else if ((maxErrors < 0 || errorCount <= maxErrors) && !refused.empty()) {
        // The provider kept what it could apply; only the refused changes stay in the log.
        std::vector<const Record*> applied;
        for (const Change& c : changes) {
            // Matching by record pointer keeps every change of a refused record in the log.
            if (std::find(refused.begin(), refused.end(), c.record) == refused.end()) applied.push_back(c.record);
        }
        MergeChanges(&applied);
    }
    // Otherwise the provider applied nothing, or did not say what it refused: the log stays whole.
    return errorCount;
}

void TClientDataSet::MergeChangeLog() {
    CheckBrowseMode();
    MergeChanges(nullptr);
}

void TClientDataSet::CancelUpdates() {
    CheckActive();
    // Cancel discards any edit in progress before the log itself is undone.
    Cancel();
    CancelChanges();
}

}  // namespace data
