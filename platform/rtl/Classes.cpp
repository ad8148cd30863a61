/*
 * Implements three layers of the object model. TStringList keeps strings, each paired with an
 * untyped object pointer, in a vector, with index checks and name=value helpers that split each
 * line at its first '='. TComponent links owners to the components they own, and pairs of
 * components through mutual free-notification lists; Free runs BeforeDestruction, then the virtual
 * Destroy, then deletes, and Destroy tells observers, frees owned components and leaves the owner.
 * TStrings wraps a TStringList, keeps it in locale order when sorted, and reports every edit to
 * Observer, and to OnChange unless a BeginUpdate is still open.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace rtl {

// Valid indexes run from 0 to Count() - 1; the same check guards Put, Objects, PutObject and
// Delete before the vector is touched.
const std::string& TStringList::operator[](int i) const {
    if (i < 0 || i >= Count()) ListIndexError(i);
    return items_[static_cast<size_t>(i)].s;
}

void TStringList::Put(int i, std::string s) {
    if (i < 0 || i >= Count()) ListIndexError(i);
    items_[static_cast<size_t>(i)].s = std::move(s);
}

void* TStringList::Objects(int i) const {
    if (i < 0 || i >= Count()) ListIndexError(i);
    return items_[static_cast<size_t>(i)].object;
}

void TStringList::PutObject(int i, void* o) {
    if (i < 0 || i >= Count()) ListIndexError(i);
    items_[static_cast<size_t>(i)].object = o;
}

// The new line is always last, so its index is the count after the push minus one.
int TStringList::Add(std::string s, void* object) {
    items_.push_back(Item{std::move(s), object});
    return Count() - 1;
}

void TStringList::Insert(int i, std::string s, void* object) {
    // Unlike the other checks this one accepts i == Count(), which appends.
    if (i < 0 || i > Count()) ListIndexError(i);
    items_.insert(items_.begin() + i, Item{std::move(s), object});
}

void TStringList::Delete(int i) {
    if (i < 0 || i >= Count()) ListIndexError(i);
    items_.erase(items_.begin() + i);
}

// Only the sign of the result matters to callers; with CaseSensitive set the order is plain byte
// order, otherwise CompareText decides.
int TStringList::Compare(std::string_view a, std::string_view b) const {
    if (CaseSensitive) return a < b ? -1 : (a == b ? 0 : 1);
    return CompareText(a, b);
}

int TStringList::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i) {
        if (Compare(items_[static_cast<size_t>(i)].s, s) == 0) return i;
    }
    return -1;
}

// The split is at the first '=', so "a=b=c" gives the name "a" and the value "b=c"; a line with no
// '=' gives empty strings for both, and a bad index raises through operator[].
std::string TStringList::Names(int i) const {
    const std::string& s = (*this)[i];
    const size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int i) const {
    const std::string& s = (*this)[i];
    const size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Lines without '=' never match, even when the whole line equals the name; the first match wins.
int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)].s;
        const size_t p = s.find('=');
        if (p != std::string::npos && Compare(std::string_view(s).substr(0, p), name) == 0) return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

// SetValue("key", "") deletes only the first line named key, and later duplicates stay.
// SetValue("key", "1") on a line "KEY=0" rebuilds the whole line as "key=1", so the name's case
// follows the caller.
void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (i < 0) {
        Add(std::move(line));
    } else {
        Put(i, std::move(line));
    }
}

// ["a", ""] becomes "a\n\n", which SetText reads back as the same two lines.
std::string TStringList::Text() const {
    std::string r;
    for (const Item& it : items_) r.append(it.s).push_back('\n');
    return r;
}

// A text of "a\r\nb\n\nc" gives "a", "b", "" and "c". A final line break adds no empty last line,
// and an empty text leaves the list empty. Every object pointer is reset to nullptr.
void TStringList::SetText(std::string_view text) {
    items_.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t e = i;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
        items_.push_back(Item{std::string(text.substr(i, e - i)), nullptr});
        // CR and LF are skipped one at a time, so a lone CR or a lone LF also ends a line, and
        // "\n\r" counts as two breaks.
        if (e < text.size() && text[e] == '\r') ++e;
        if (e < text.size() && text[e] == '\n') ++e;
        i = e;
    }
}

std::string TStringList::Join(std::string_view separator) const {
    std::string r;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i) r.append(separator);
        r.append(items_[i].s);
    }
    return r;
}

void TStringList::Sort() {
    // A stable sort, so equal strings keep their relative order; the object pointers move with
    // their strings.
    std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) { return Compare(a.s, b.s) < 0; });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // Sort an index permutation so that the comparison sees the list as it stands.
    std::vector<int> order(items_.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    // The comparison receives indexes into the unchanged list; items are moved into their new
    // order only after sorting ends.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int k : order) sorted.push_back(std::move(items_[static_cast<size_t>(k)]));
    items_ = std::move(sorted);
}

std::vector<std::string> TStringList::ToVector() const {
    std::vector<std::string> r;
    r.reserve(items_.size());
    for (const Item& it : items_) r.push_back(it.s);
    return r;
}

// ---- Components ------------------------------------------------------------------------------


bool IsValidIdent(std::string_view name) {
    // Only ASCII letters, digits and '_' are allowed, and the first character may not be a digit:
    // "_1a" passes, while "1a" and "a-b" do not.
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(name[0])) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

const ClassInfo& TComponent::StaticClassInfo() {
    // Built once, on the first call. Name and Tag are registered with their setters, so a property
    // write passes through SetName's checks; 0 is Tag's default.
    static const ClassInfo info = ClassBuilder<TComponent>("TComponent", &TObject::StaticClassInfo())
                                      .Str("Name", &TComponent::Name, &TComponent::SetName)
                                      .Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0)
                                      .Build();
    return info;
}

TComponent::TComponent(TComponent* owner) {
    // The name is still empty here, so InsertComponent skips its name check.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // After Free, destroyed_ is already set and nothing runs. A plain delete still runs
    // TComponent's tear-down, with csDestroying set first so that a Free reached during it returns
    // at once.
    if (!destroyed_) {
        state_ |= csDestroying;
        TComponent::Destroy();
    }
}

void TComponent::Free() {
    // A Free reached while this component is already being destroyed, for example from a
    // notification handler, is ignored.
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    BeforeDestruction();
    Destroy();
    delete this;
}

void TComponent::Destroy() {
    // Each derived Destroy ends by calling this one; the flag makes a second run a no-op.
    if (destroyed_) return;
    destroyed_ = true;
    std::vector<TComponent*> observers;
    // The list is taken out first: each observer's Notification calls
    // RemoveFreeNotification(this), which then finds nothing here to edit while this loop walks
    // the copy.
    observers.swap(freeNotifies_);
    for (TComponent* o : observers) {
        auto& theirs = o->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        o->Notification(this, TOperation::opRemove);
    }
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // owner_ is cleared before Free, so the child's own Destroy does not call RemoveComponent
        // on this list, from which it was already popped.
        c->owner_ = nullptr;
        c->Free();
    }
    // Leaving the owner sends the owner, and by default everything it owns, an opRemove
    // notification.
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
    // The owner judges the new name so that its override can apply its own rules. With no owner,
    // the component's own ValidateRename receives a null component, which the default accepts.
    if (owner_) {
        owner_->ValidateRename(this, name_, name);
    } else {
        ValidateRename(nullptr, name_, name);
    }
    // Assigned only after every check, so a raised error leaves the old name in place.
    name_ = name;
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
    // Case-only renames skip the search, and the renamed component finding itself is not a clash.
    if (!component || newName.empty() || SameText(curName, newName)) return;
    TComponent* other = FindComponent(newName);
    if (other && other != component) throw EComponentError("A component named " + newName + " already exists");
}

TComponent* TComponent::Components(int i) const {
    if (i < 0 || i >= ComponentCount()) throw EListError(Format("List index out of bounds (%d)", {i}));
    return components_[static_cast<size_t>(i)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    const auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components are never found, however many there are.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_) {
        if (SameText(c->name_, name)) return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
    if (!c || c->owner_ == this) return;
    // The name is checked against this owner before c is detached, so a clash raises while c still
    // belongs to its old owner.
    if (!c->name_.empty()) ValidateRename(c, std::string(), c->name_);
    if (c->owner_) c->owner_->RemoveComponent(c);
    components_.push_back(c);
    c->owner_ = this;
    // A component added to a loading owner is marked loading too, so the owner's EndLoading will
    // also end it.
    if (state_ & csLoading) c->state_ |= csLoading;
    // The default Notification passes the news on to every owned component, c included.
    Notification(c, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it == components_.end()) return;
    // The owner is told while c is still in the list.
    Notification(c, TOperation::opRemove);
    // The notification may have changed the list; look again.
    it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
    c->owner_ = nullptr;
}

void TComponent::BeginLoading() {
    state_ |= csLoading;
    for (TComponent* c : components_) c->BeginLoading();
}

void TComponent::EndLoading() {
    // A copy: Loaded may create components.
    const std::vector<TComponent*> owned = components_;
    // Owned components end loading first, and the owner's Loaded runs only after its own flag is
    // cleared.
    for (TComponent* c : owned) c->EndLoading();
    state_ &= ~csLoading;
    Loaded();
}

void TComponent::Loaded() { state_ &= ~csLoading; }

void TComponent::FreeNotification(TComponent* observer) {
    // Null and self are ignored, and each side holds the other at most once.
    if (!observer || observer == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), observer) == freeNotifies_.end()) {
        freeNotifies_.push_back(observer);
    }
    // Both sides know of each other, so that whichever goes first unhooks the other.
    auto& theirs = observer->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* observer) {
    // A null observer only strips nulls from this list.
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), observer), freeNotifies_.end());
    if (observer) {
        auto& theirs = observer->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // Any mutual free-notification link with the departing component is dropped, so neither list
    // keeps a pointer to it.
    if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
    // Pass on to the owned components; the list may shrink meanwhile.
    for (size_t i = components_.size(); i-- > 0;) {
        if (i < components_.size()) components_[i]->Notification(component, operation);
    }
}


// ---- TStrings ----------------------------------------------------------------------------------

const ClassInfo& TStrings::StaticClassInfo() {
    // TStrings registers no properties of its own.
    static const ClassInfo info = ClassBuilder<TStrings>("TStrings", &TObject::StaticClassInfo()).Build();
    return info;
}

void TStrings::Changed(TStringsChange change, int index) {
    // Observer sees every single change, even inside an update; only OnChange is held back.
    if (Observer) Observer(change, index);
    if (updateCount_ > 0) {
        changed_ = true;
        return;
    }
    OnChange(this);
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing. Only the outermost EndUpdate fires
    // OnChange, and only once, however many changes were held.
    if (updateCount_ > 0 && --updateCount_ == 0 && changed_) {
        changed_ = false;
        OnChange(this);
    }
}

void TStrings::Put(int i, const std::string& s) {
    // The line is replaced in place; a sorted list is not re-sorted here, nor by Insert.
    list_.Put(i, s);
    Changed(TStringsChange::Replaced, i);
}

int TStrings::Add(const std::string& s, void* object) {
    int i = Count();
    if (sorted_) {
        // After the equal ones, as a sorted list box adds.
        int lo = 0, hi = Count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            // Finds the first line that sorts after s. In ["a", "b", "b", "c"], adding "b" moves
            // lo to 3 (mid 2 is "b"), then hi to 3 (mid 3 is "c"), so the new "b" goes to index 3.
            if (CompareLocaleText(list_[mid], s) <= 0) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        i = lo;
    }
    list_.Insert(i, s, object);
    Changed(TStringsChange::Inserted, i);
    return i;
}

void TStrings::Insert(int i, const std::string& s, void* object) {
    list_.Insert(i, s, object);
    Changed(TStringsChange::Inserted, i);
}

void TStrings::Delete(int i) {
    list_.Delete(i);
    Changed(TStringsChange::Deleted, i);
}

void TStrings::Clear() {
    // Clearing an empty list sends no notification.
    if (list_.Count() == 0) return;
    list_.Clear();
    Changed(TStringsChange::Cleared, -1);
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    const std::string s = list_[curIndex];
    void* o = list_.Objects(curIndex);
    // newIndex is checked against the count before the deletion, so it must lie in 0..Count()-1.
    // In ["a", "b", "c"], Move(0, 2) deletes to get ["b", "c"], then inserts at 2 to get ["b",
    // "c", "a"].
    if (newIndex < 0 || newIndex >= Count()) throw EListError(Format("List index out of bounds (%d)", {newIndex}));
    list_.Delete(curIndex);
    list_.Insert(newIndex, s, o);
    // Reported as Reset because every index between the two positions shifts.
    Changed(TStringsChange::Reset, -1);
}

void TStrings::Exchange(int a, int b) {
    // Both lines and objects are read before any write, so a bad index raises with the list
    // unchanged, and a == b rewrites the same values.
    const std::string sa = list_[a], sb = list_[b];
    void* oa = list_.Objects(a);
    void* ob = list_.Objects(b);
    list_.Put(a, sb);
    list_.PutObject(a, ob);
    list_.Put(b, sa);
    list_.PutObject(b, oa);
    Changed(TStringsChange::Reset, -1);
}

int TStrings::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i) {
        // Always case-insensitive through AnsiSameText, whatever the inner list's CaseSensitive
        // holds.
        if (AnsiSameText(list_[i], s)) return i;
    }
    return -1;
}

void TStrings::SetText(std::string_view text) {
    // The temporary list does the line splitting. The object pointers of the old lines are
    // dropped, and the new lines carry none.
    TStringList lines;
    lines.SetText(text);
    list_.Clear();
    for (int i = 0; i < lines.Count(); ++i) list_.Add(lines[i]);
    if (sorted_) list_.CustomSort([](const TStringList& l, int a, int b) { return CompareLocaleText(l[a], l[b]); });
    Changed(TStringsChange::Reset, -1);
}

void TStrings::Assign(const TStrings* other) {
    // Assigning from itself changes nothing; a null source only clears the list.
    if (other == this) return;
    list_.Clear();
    if (other) {
        for (int i = 0; i < other->Count(); ++i) list_.Add(other->list_[i], other->list_.Objects(i));
    }
    if (sorted_) list_.CustomSort([](const TStringList& l, int a, int b) { return CompareLocaleText(l[a], l[b]); });
    Changed(TStringsChange::Reset, -1);
}

void TStrings::AddStrings(const TStrings* other) {
    if (!other || other == this) return;
    // One OnChange for the whole batch. Each line still goes through Add, so a sorted list places
    // it in order, and Observer sees every insertion.
    BeginUpdate();
    for (int i = 0; i < other->Count(); ++i) Add(other->list_[i], other->list_.Objects(i));
    EndUpdate();
}

void TStrings::Sort() {
    // CustomSort is stable, so lines that compare equal keep their order.
    list_.CustomSort([](const TStringList& l, int a, int b) { return CompareLocaleText(l[a], l[b]); });
    Changed(TStringsChange::Reset, -1);
}

void TStrings::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    // Turning sorting off leaves the lines in their current order.
    if (v) Sort();
}

}  // namespace rtl
