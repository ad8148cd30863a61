/*
 * Provides a broker that tells a connection which computer to reach, choosing from an owned list
 * of server entries. PickComputer keeps entries that are enabled, not marked failed and named. It
 * returns the first of them, or a random one when LoadBalanced is on. SetConnectStatus sets or
 * clears an entry's failed flag through a case-insensitive lookup, and GetPortForComputer answers
 * that entry's port or 0.
 */
#include "platform/data/ObjBrkr.h"

#include "platform/data/DB.h"

namespace data {

const rtl::ClassInfo& TCustomObjectBroker::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomObjectBroker>("TCustomObjectBroker", &rtl::TComponent::StaticClassInfo()).Build();
    return info;
}

const rtl::ClassInfo& TServerItem::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TServerItem>("TServerItem", &rtl::TObject::StaticClassInfo())
                                          .Str("ComputerName", &TServerItem::ComputerName, &TServerItem::SetComputerName)
                                          .Int("Port", &TServerItem::Port, &TServerItem::SetPort, 211)
                                          .Bool("Enabled", &TServerItem::Enabled, &TServerItem::SetEnabled, true)
                                          .Build();
    return info;
}

const rtl::ClassInfo& TServerCollection::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TServerCollection>("TServerCollection", &rtl::TObject::StaticClassInfo()).Build();
    return info;
}

TServerItem* TServerCollection::Add() {
    // A fresh item has an empty name, port 211 and is enabled. PickComputer skips it until a name
    // is set.
    items_.push_back(std::make_unique<TServerItem>());
    return items_.back().get();
}

TServerItem* TServerCollection::Add(const std::string& computerName, int port, bool enabled) {
    TServerItem* item = Add();
    item->SetComputerName(computerName);
    item->SetPort(port);
    item->SetEnabled(enabled);
    return item;
}

TServerItem* TServerCollection::Items(int i) const {
    if (i < 0 || i >= Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {i}));
    return items_[static_cast<size_t>(i)].get();
}

void TServerCollection::Delete(int i) {
    // Items validates the index, so a bad index raises before anything is erased.
    Items(i);
    items_.erase(items_.begin() + i);
}

TServerItem* TServerCollection::FindServer(std::string_view computerName) const {
    for (const auto& item : items_) {
        // With duplicate names the first entry wins, so status and port lookups only ever affect
        // that one.
        if (rtl::SameText(item->ComputerName(), computerName)) return item.get();
    }
    return nullptr;
}

TSimpleObjectBroker::TSimpleObjectBroker(rtl::TComponent* owner)
    : TCustomObjectBroker(owner), servers_(std::make_unique<TServerCollection>()), random_(std::random_device{}()) {}

const rtl::ClassInfo& TSimpleObjectBroker::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TSimpleObjectBroker>("TSimpleObjectBroker", &TCustomObjectBroker::StaticClassInfo())
            .Bool("LoadBalanced", &TSimpleObjectBroker::LoadBalanced, &TSimpleObjectBroker::SetLoadBalanced, false)
            .Object<TServerCollection>("Servers", &TSimpleObjectBroker::Servers, nullptr)
            .Build();
    return info;
}

void TSimpleObjectBroker::SetConnectStatus(const std::string& computerName, bool success) {
    // An unknown name is ignored. A success clears the flag, which is the only way a failed
    // computer is offered again.
    if (TServerItem* item = servers_->FindServer(computerName)) item->SetHasFailed(!success);
}

std::string TSimpleObjectBroker::PickComputer() {
    std::vector<TServerItem*> available;
    for (int i = 0; i < servers_->Count(); ++i) {
        TServerItem* item = servers_->Items(i);
        if (item->Enabled() && !item->HasFailed() && !item->ComputerName().empty()) available.push_back(item);
    }
    if (available.empty()) DatabaseError("No servers available");
    if (!loadBalanced_) return available.front()->ComputerName();
    // Uniform over the available entries: with three available, indexes 0 to 2 are equally likely.
    std::uniform_int_distribution<size_t> pick(0, available.size() - 1);
    return available[pick(random_)]->ComputerName();
}

// The GUID and ProgID are ignored; every listed server is assumed to serve every object.
std::string TSimpleObjectBroker::GetComputerForGUID(const std::string&) { return PickComputer(); }
std::string TSimpleObjectBroker::GetComputerForProgID(const std::string&) { return PickComputer(); }

int TSimpleObjectBroker::GetPortForComputer(const std::string& computerName) {
    const TServerItem* item = servers_->FindServer(computerName);
    return item ? item->Port() : 0;
}

}  // namespace data
