// The object model's classes: string lists with the class library's name=value conventions,
// components (named, owned objects; the owner frees what it owns; a component is freed with
// Free(), which runs its BeforeDestruction step first, as the class library's objects do) and
// the observed string lists of controls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/TypInfo.h"

namespace rtl {

class TStringList {
public:
    TStringList() = default;

    int Count() const noexcept { return static_cast<int>(items_.size()); }
    const std::string& operator[](int i) const;  // raises EListError out of range
    const std::string& Strings(int i) const { return (*this)[i]; }
    void Put(int i, std::string s);
    void* Objects(int i) const;
    void PutObject(int i, void* o);

    int Add(std::string s, void* object = nullptr);
    void Insert(int i, std::string s, void* object = nullptr);
    void Delete(int i);
    void Clear() noexcept { items_.clear(); }
    void Assign(const TStringList& other) { items_ = other.items_; }

    // Lookups compare without regard to case unless CaseSensitive is set.
    bool CaseSensitive = false;
    int IndexOf(std::string_view s) const;
    int IndexOfName(std::string_view name) const;

    // "name=value" lines.
    std::string Names(int i) const;
    std::string ValueFromIndex(int i) const;
    std::string Values(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);  // an empty value deletes the line

    // All lines, each followed by a line feed; setting splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view text);
    // Lines joined by a separator, without one after the last.
    std::string Join(std::string_view separator) const;

    void Sort();  // by the list's comparison
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    std::vector<std::string> ToVector() const;

private:
    struct Item {
        std::string s;
        void* object = nullptr;
    };
    int Compare(std::string_view a, std::string_view b) const;
    std::vector<Item> items_;
};

// ---- Components ------------------------------------------------------------------------------


class EComponentError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EComponentError"; }
};

enum ComponentStateFlags : uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    // Frees the component: BeforeDestruction, then Destroy while the object is still whole (so
    // that virtual operations reach the most derived class, as the class library's destructors
    // do), then the memory. Always free components this way.
    void Free();
    virtual void BeforeDestruction();

    const std::string& Name() const noexcept { return name_; }
    // Raises EComponentError for a name that is no identifier or is taken within the owner.
    void SetName(const std::string& name);
    int Tag() const noexcept { return tag_; }
    void SetTag(int tag) noexcept { tag_ = tag; }

    TComponent* Owner() const noexcept { return owner_; }
    int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const;
    const std::vector<TComponent*>& ComponentList() const noexcept { return components_; }
    int ComponentIndex() const;
    // An owned component by name, compared without regard to case; nullptr when none.
    TComponent* FindComponent(std::string_view name) const;
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    uint32_t ComponentState() const noexcept { return state_; }
    bool IsLoading() const noexcept { return (state_ & csLoading) != 0; }
    bool IsDestroying() const noexcept { return (state_ & csDestroying) != 0; }
    // Loading as a stored form does: the component and everything it owns are marked loading;
    // EndLoading clears the mark and calls Loaded on each of them, owner last.
    void BeginLoading();
    void EndLoading();

    // Asks that `observer` be told (Notification opRemove) when this component is freed.
    void FreeNotification(TComponent* observer);
    void RemoveFreeNotification(TComponent* observer);

protected:
    // The tear-down: derived classes release what they hold and call the inherited Destroy last.
    // TComponent tells its observers, frees its owned components (last created first) and leaves
    // its owner.
    virtual void Destroy();
    virtual void Loaded();
    // Told of components inserted into or removed from the owner, and of freed components this
    // one asked to watch. The default passes the news on to every owned component.
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName);
    void SetState(uint32_t flags) noexcept { state_ |= flags; }
    void ClearState(uint32_t flags) noexcept { state_ &= ~flags; }

private:
    void NotifyOwner(TOperation op);
    std::string name_;
    int tag_ = 0;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    uint32_t state_ = 0;
    bool destroyed_ = false;
};

bool IsValidIdent(std::string_view name);

// Frees a component held in a pointer and clears the pointer first.
template <typename T>
void FreeAndNil(T*& p) {
    T* c = p;
    p = nullptr;
    if (c) c->Free();
}


// ---- String lists of controls and components ------------------------------------------------------------------

enum class TStringsChange { Inserted, Deleted, Replaced, Cleared, Reset };

// The lines of a control (memo lines, combo and list box items, list view sub-items), held in a
// TStringList. The owning control watches every change through Observer; OnChange is told
// once per change, or once at the end of an update.
class TStrings : public TObject {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    int Count() const noexcept { return list_.Count(); }
    const std::string& operator[](int i) const { return list_[i]; }  // raises EListError out of range
    const std::string& Strings(int i) const { return list_[i]; }
    void Put(int i, const std::string& s);
    void* Objects(int i) const { return list_.Objects(i); }
    void PutObject(int i, void* o) { list_.PutObject(i, o); }
    // Appends, or puts the line in order when the list is sorted; the answer is its index.
    int Add(const std::string& s, void* object = nullptr);
    void Insert(int i, const std::string& s, void* object = nullptr);
    void Delete(int i);
    void Clear();
    void Move(int curIndex, int newIndex);
    void Exchange(int a, int b);
    // Compared without regard to case, as the class library's lists do.
    int IndexOf(std::string_view s) const;
    // Each line followed by a line break; setting splits at CR LF, LF or CR.
    std::string Text() const { return list_.Text(); }
    void SetText(std::string_view text);
    std::string Values(std::string_view name) const { return list_.Values(name); }
    std::string Names(int i) const { return list_.Names(i); }
    void Assign(const TStrings* other);
    void AddStrings(const TStrings* other);
    void Sort();
    bool Sorted() const noexcept { return sorted_; }
    void SetSorted(bool v);
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    const TStringList& List() const noexcept { return list_; }
    std::vector<std::string> ToVector() const { return list_.ToVector(); }

    TNotifyEvent OnChange;
    std::function<void(TStringsChange, int)> Observer;

private:
    void Changed(TStringsChange change, int index);
    TStringList list_;
    bool sorted_ = false;
    int updateCount_ = 0;
    bool changed_ = false;
};

}  // namespace rtl
