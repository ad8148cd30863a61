/*
 * Finds, describes, reads and drives components of forms that another library made, deciding every
 * type by class name through Is and reading published properties through the rtl property
 * functions. FindByName and RequireComponent locate components. Describe builds the text of every
 * ActionError. ListRows is shared by SelectRow and the dump's Node, and ResolvePath is shared by
 * SetPropertyText and GetPropertyText. The user actions (ClickAsUser, TypeAsUser, SelectRow) first
 * call RequireReachable and then FocusAsUser before acting, so refusals come before any event
 * runs.
 */
#include "host/launcher/FormAccess.h"


#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace launcher {

namespace {

// A null object yields false, so callers may pass pointers they have not checked.
bool Is(const rtl::TObject* o, std::string_view cls) { return o && o->InheritsFrom(cls); }

// The form at the top of a control's parents, found by class name.
ui::TCustomForm* ParentFormOf(const ui::TControl* control) {
    // Climbs to the topmost parent. The result is that parent only when it is a form; a null
    // control, or a chain that ends at a non-form, gives nullptr.
    const ui::TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    return Is(c, "TCustomForm") ? static_cast<ui::TCustomForm*>(const_cast<ui::TControl*>(c)) : nullptr;
}

// Drops each single '&' accelerator marker and turns "&&" into a literal '&'. For example, "&Save
// && Close" becomes "Save & Close", and a lone trailing '&' is dropped.
std::string WithoutAccel(std::string_view caption) {
    std::string r;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                r.push_back('&');
                ++i;
            }
            continue;
        }
        r.push_back(caption[i]);
    }
    return r;
}

// The strings behind a published "Items" property (list boxes, combo boxes, radio groups).
const rtl::TStrings* ItemsOf(rtl::TComponent* c) {
    // The kind is checked before GetObjectProp, so a non-object Items property is never read as an
    // object. An object that is no TStrings, such as a list view's item collection, gives nullptr,
    // which sends ListRows on to its list-view branch.
    const rtl::PropInfo* p = rtl::GetPropInfo(c, "Items");
    if (!p || p->Kind != rtl::TypeKind::Class) return nullptr;
    rtl::TObject* items = rtl::GetObjectProp(c, "Items");
    return Is(items, "TStrings") ? static_cast<const rtl::TStrings*>(items) : nullptr;
}

bool PublishedBool(const rtl::TObject* o, std::string_view name, bool& out) {
    // Another library's Boolean table is another object: it is recognised by its type name.
    const rtl::PropInfo* p = rtl::GetPropInfo(o, name);
    // On any false return the out value is left untouched, so callers must initialise it.
    if (!p || p->Kind != rtl::TypeKind::Enumeration || !p->Enum || p->Enum->TypeName != rtl::BooleanEnum().TypeName) return false;
    out = rtl::GetOrdProp(o, name) != 0;
    return true;
}

}  // namespace

// ---- Finding -------------------------------------------------------------------------------

rtl::TComponent* FindByName(rtl::TComponent* root, std::string_view name) {
    // Search order is the root itself, then the root's own FindComponent, then depth-first through
    // each owned component in list order. The first match wins, so a name repeated deeper down
    // resolves to the shallower or earlier one. An empty name never matches.
    if (!root || name.empty()) return nullptr;
    if (rtl::SameText(root->Name(), name)) return root;
    if (rtl::TComponent* c = root->FindComponent(name)) return c;
    for (rtl::TComponent* owned : root->ComponentList()) {
        if (rtl::TComponent* c = FindByName(owned, name)) return c;
    }
    return nullptr;
}

std::string Describe(const rtl::TComponent* c) {
    if (!c) return "nothing";
    // Unnamed message dialogs are described by their message text as a JSON string, for example:
    // the dialog "Delete?". The text is "" when no Message component with a published Caption
    // exists.
    if (c->Name().empty() && c->InheritsFrom("TMessageForm")) {
        const rtl::TComponent* message = c->FindComponent("Message");
        return "the dialog " + hostjson::JsonQuote(message && rtl::IsPublishedProp(message, "Caption") ? rtl::GetPropText(message, "Caption") : "");
    }
    // Otherwise the result is "btnOk (TButton)", or "an unnamed component (TButton)" when the name
    // is empty.
    return (c->Name().empty() ? std::string("an unnamed component") : c->Name()) + " (" + c->ClassName() + ")";
}

rtl::TComponent* RequireComponent(ui::TCustomForm& form, std::string_view name) {
    if (rtl::TComponent* c = FindByName(&form, name)) return c;
    throw ActionError("the form " + Describe(&form) + " has no component '" + std::string(name) + "'");
}

// ---- Message dialogs -------------------------------------------------------------------------

bool IsMessageDialog(const ui::TCustomForm& form) { return form.InheritsFrom("TMessageForm"); }

hostjson::Json DialogToJson(ui::TCustomForm& dialog) {
    hostjson::Json d = hostjson::Json::Object();
    // The type is JSON null when the dialog has no published DialogType.
    d.Set("type", rtl::IsPublishedProp(&dialog, "DialogType") ? hostjson::Json(rtl::GetPropText(&dialog, "DialogType")) : hostjson::Json());
    d.Set("caption", dialog.Caption());
    rtl::TComponent* message = dialog.FindComponent("Message");
    d.Set("text", message && rtl::IsPublishedProp(message, "Caption") ? hostjson::Json(rtl::GetPropText(message, "Caption")) : hostjson::Json(""));
    hostjson::Json buttons = hostjson::Json::Array();
    // Only owned TButton components are listed, as "Name=Caption" in ComponentList order.
    // FindDialogButton accepts the wider TButtonControl.
    for (rtl::TComponent* c : dialog.ComponentList()) {
        if (Is(c, "TButton")) buttons.Push(c->Name() + "=" + static_cast<ui::TControl*>(c)->Caption());
    }
    d.Set("buttons", std::move(buttons));
    return d;
}

// Two passes, so a name match anywhere beats any caption match. Captions are compared with
// accelerators stripped on both sides, so "Yes", "&Yes" and "&yes" all find a button captioned
// "&Yes".
ui::TControl* FindDialogButton(ui::TCustomForm& dialog, std::string_view nameOrCaption) {
    std::vector<ui::TControl*> buttons;
    for (rtl::TComponent* c : dialog.ComponentList()) {
        if (Is(c, "TButtonControl")) buttons.push_back(static_cast<ui::TControl*>(c));
    }
    for (ui::TControl* b : buttons) {
        if (rtl::SameText(b->Name(), nameOrCaption)) return b;
    }
    for (ui::TControl* b : buttons) {
        if (rtl::AnsiSameText(WithoutAccel(b->Caption()), WithoutAccel(nameOrCaption))) return b;
    }
    return nullptr;
}

// ---- Lists -----------------------------------------------------------------------------------

std::optional<hostjson::Json> ListRows(rtl::TComponent* c) {
    // The order of the checks matters. An Items string list (list and combo boxes) gives flat
    // strings. A list view gives one array per row, caption then sub-items. A tab control gives
    // its tab captions. Anything else gives nullopt.
    hostjson::Json rows = hostjson::Json::Array();
    if (const rtl::TStrings* items = ItemsOf(c)) {
        for (int i = 0; i < items->Count(); ++i) rows.Push((*items)[i]);
        return rows;
    }
    if (Is(c, "TCustomListView")) {
        const ui::TListItems* items = static_cast<ui::TCustomListView*>(c)->Items();
        for (int i = 0; i < items->Count(); ++i) {
            const ui::TListItem* item = items->Item(i);
            hostjson::Json row = hostjson::Json::Array();
            row.Push(item->Caption());
            const rtl::TStrings* sub = item->SubItems();
            for (int j = 0; j < sub->Count(); ++j) row.Push((*sub)[j]);
            rows.Push(std::move(row));
        }
        return rows;
    }
    if (Is(c, "TCustomTabControl")) {
        const auto* tabs = static_cast<ui::TCustomTabControl*>(c);
        for (int i = 0; i < tabs->TabCount(); ++i) rows.Push(tabs->TabCaption(i));
        return rows;
    }
    return std::nullopt;
}

void SelectRow(rtl::TComponent* c, int index) {
    const std::optional<hostjson::Json> rows = ListRows(c);
    if (!rows) throw ActionError(Describe(c) + " is no list");
    // The count comes from ListRows for every kind of list. For example, index 3 on a three-row
    // list fails with "has no row 3 (it has 3 rows)".
    const int count = static_cast<int>(rows->Items().size());
    if (index < 0 || index >= count) {
        throw ActionError(Describe(c) + " has no row " + std::to_string(index) + " (it has " + std::to_string(count) +
                          (count == 1 ? " row)" : " rows)"));
    }
    RequireReachable(static_cast<ui::TControl*>(c));
    // Kinds with their own selection routine are tried first. A tab control that is no
    // TPageControl falls through to a settable ItemIndex, focused first, or is refused.
    if (Is(c, "TCustomListBox")) {
        static_cast<ui::TCustomListBox*>(c)->SelectItem(index);
    } else if (Is(c, "TCustomListView")) {
        static_cast<ui::TCustomListView*>(c)->SelectItem(index);
    } else if (Is(c, "TPageControl")) {
        static_cast<ui::TPageControl*>(c)->SelectTab(index);
    } else if (Is(c, "TCustomComboBox")) {
        static_cast<ui::TCustomComboBox*>(c)->SelectItem(index);
    } else if (const rtl::PropInfo* p = rtl::GetPropInfo(c, "ItemIndex"); p && p->SetOrd) {
        FocusAsUser(static_cast<ui::TControl*>(c));
        rtl::SetOrdProp(c, "ItemIndex", index);
    } else {
        throw ActionError(Describe(c) + " has no way to select a row");
    }
}

// ---- Acting as the user ------------------------------------------------------------------------

void RequireReachable(const ui::TControl* control) {
    // Walks from the control up through its parents and stops at the first ancestor that is hidden
    // or disabled. Visibility is tested before Enabled on each level, so a hidden ancestor is
    // reported even when it is also disabled. A hidden form gets its own message.
    for (const ui::TControl* c = control; c; c = c->Parent()) {
        const bool isForm = Is(c, "TCustomForm");
        if (!c->Visible()) {
            if (isForm) throw ActionError("the form " + Describe(c) + " is not shown (show it first)");
            throw ActionError(c == control ? Describe(c) + " is hidden" : Describe(control) + " is on " + Describe(c) + ", which is hidden");
        }
        if (!c->Enabled()) {
            throw ActionError(c == control ? Describe(c) + " is disabled" : Describe(control) + " is on " + Describe(c) + ", which is disabled");
        }
    }
    // A control that passes every level can still fail here when its topmost parent is no form.
    if (!ParentFormOf(control)) throw ActionError(Describe(control) + " is on no form");
}

void FocusAsUser(ui::TControl* control) {
    // Non-windowed controls, the form itself and the already active control keep the focus where
    // it is, so their exit and enter events do not run again.
    if (!Is(control, "TWinControl")) return;
    auto* w = static_cast<ui::TWinControl*>(control);
    ui::TCustomForm* form = ParentFormOf(w);
    if (!form || form == w || form->ActiveControl() == w) return;
    if (w->CanFocus()) w->SetFocus();
}

void ClickAsUser(rtl::TComponent* c) {
    // Menu items are checked for Enabled first, then Visible; their parent menus are not checked.
    if (Is(c, "TMenuItem")) {
        auto* item = static_cast<ui::TMenuItem*>(c);
        if (!item->Enabled()) throw ActionError(Describe(c) + " is disabled");
        if (!item->Visible()) throw ActionError(Describe(c) + " is hidden");
        item->Click();
        return;
    }
    if (!Is(c, "TControl")) throw ActionError(Describe(c) + " cannot be clicked");
    if (Is(c, "TTabSheet")) {
        // A click on the sheet's tab, which is on its page control.
        auto* sheet = static_cast<ui::TTabSheet*>(c);
        ui::TPageControl* pages = sheet->PageControl();
        if (!pages) throw ActionError(Describe(c) + " is on no page control");
        // Reachability is checked on the page control that carries the tab, not on the sheet
        // itself.
        RequireReachable(pages);
        if (!sheet->TabVisible()) throw ActionError("the tab of " + Describe(c) + " is hidden");
        pages->SelectPage(sheet);
        return;
    }
    auto* control = static_cast<ui::TControl*>(c);
    RequireReachable(control);
    // Check boxes and radio buttons toggle through UserClick without a focus move here; other
    // controls are focused first and then clicked.
    if (Is(c, "TCustomCheckBox")) {
        static_cast<ui::TCustomCheckBox*>(c)->UserClick();
    } else if (Is(c, "TRadioButton")) {
        static_cast<ui::TRadioButton*>(c)->UserClick();
    } else {
        FocusAsUser(control);
        control->Click();
    }
}

void TypeAsUser(rtl::TComponent* c, const std::string& text) {
    if (!Is(c, "TControl")) throw ActionError(Describe(c) + " takes no text");
    auto* control = static_cast<ui::TControl*>(c);
    RequireReachable(control);
    FocusAsUser(control);
    if (Is(c, "TCustomEdit")) {
        static_cast<ui::TCustomEdit*>(c)->TypeText(text);
    } else if (Is(c, "TCustomComboBox")) {
        static_cast<ui::TCustomComboBox*>(c)->TypeText(text);
    } else {
        control->SetText(text);
    }
}

// ---- Properties by path ------------------------------------------------------------------------

namespace {

struct PropTarget {
    rtl::TObject* object;
    std::string prop;
    std::string owner;  // for messages: "lblToday.Font"
};

// Splits on every dot and keeps empty pieces, so "a..b" or "a." are refused. For
// "lblToday.Font.Size": lblToday must exist, Font must be a non-null object property, and Size
// must be published on that object. Fewer than two parts is refused.
PropTarget ResolvePath(ui::TCustomForm& form, std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = path.find('.', start);
        parts.emplace_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2) throw ActionError("'" + std::string(path) + "' names no property (NAME.PROPERTY)");
    for (const std::string& p : parts) {
        if (p.empty()) throw ActionError("'" + std::string(path) + "' has an empty part");
    }
    rtl::TObject* obj = RequireComponent(form, parts[0]);
    std::string owner = parts[0];
    // Only the middle parts are walked; the last part names the property.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        const rtl::PropInfo* p = rtl::GetPropInfo(obj, parts[i]);
        if (!p) throw ActionError(owner + " has no published property " + parts[i]);
        if (p->Kind != rtl::TypeKind::Class) throw ActionError(owner + "." + parts[i] + " is no object");
        obj = rtl::GetObjectProp(obj, parts[i]);
        owner += "." + parts[i];
        if (!obj) throw ActionError(owner + " is empty");
    }
    const rtl::PropInfo* p = rtl::GetPropInfo(obj, parts.back());
    if (!p) throw ActionError(owner + " (" + obj->ClassName() + ") has no published property " + parts.back());
    return PropTarget{obj, parts.back(), owner};
}

}  // namespace

void SetPropertyText(ui::TCustomForm& form, std::string_view path, std::string_view text) {
    const PropTarget t = ResolvePath(form, path);
    const rtl::PropInfo* p = rtl::GetPropInfo(t.object, t.prop);
    // ResolvePath has already made p non-null. Events are refused before read-only properties, and
    // conversion failures come back as ActionError prefixed with the path.
    if (p->Kind == rtl::TypeKind::Method) throw ActionError(t.owner + "." + t.prop + " is an event and cannot be set from text");
    if (!p->Writable()) throw ActionError(t.owner + "." + t.prop + " is read-only");
    try {
        rtl::SetPropText(t.object, t.prop, text);
    } catch (const std::exception& e) {
        throw ActionError(t.owner + "." + t.prop + ": " + e.what());
    }
}

// Reading needs no writability check; conversion failures are rewrapped with the path as in
// SetPropertyText.
std::string GetPropertyText(ui::TCustomForm& form, std::string_view path) {
    const PropTarget t = ResolvePath(form, path);
    try {
        return rtl::GetPropText(t.object, t.prop);
    } catch (const std::exception& e) {
        throw ActionError(t.owner + "." + t.prop + ": " + e.what());
    }
}

// ---- Dumps -------------------------------------------------------------------------------------

namespace {

// Builds one component's JSON and recurses through ControlList, that is children by parent, not by
// owner. The form is passed down only to mark the focused control.
hostjson::Json Node(rtl::TComponent* c, const ui::TCustomForm* form) {
    hostjson::Json n = hostjson::Json::Object();
    n.Set("name", c->Name());
    n.Set("class", c->ClassName());
    if (Is(c, "TControl")) {
        auto* control = static_cast<ui::TControl*>(c);
        // Text wins over Caption; both are read with GetText, and only the key differs.
        if (rtl::IsPublishedProp(c, "Text")) n.Set("text", control->GetText());
        else if (rtl::IsPublishedProp(c, "Caption")) n.Set("caption", control->GetText());
        n.Set("visible", control->Visible());
        n.Set("enabled", control->Enabled());
        n.Set("left", control->Left());
        n.Set("top", control->Top());
        n.Set("width", control->Width());
        n.Set("height", control->Height());
    } else {
        if (const rtl::PropInfo* p = rtl::GetPropInfo(c, "Caption"); p && p->Kind == rtl::TypeKind::String) {
            n.Set("caption", rtl::GetStrProp(c, "Caption"));
        }
        bool b = false;
        if (PublishedBool(c, "Visible", b)) n.Set("visible", b);
        if (PublishedBool(c, "Enabled", b)) n.Set("enabled", b);
    }
    bool checked = false;
    if (PublishedBool(c, "Checked", checked)) n.Set("checked", checked);
    // A list view reaches the integer-ItemIndex branch or none, and its own itemIndex below then
    // overwrites it.
    if (Is(c, "TCustomListBox")) {
        n.Set("itemIndex", static_cast<ui::TCustomListBox*>(c)->ItemIndex());
    } else if (const rtl::PropInfo* p = rtl::GetPropInfo(c, "ItemIndex"); p && p->Kind == rtl::TypeKind::Integer) {
        n.Set("itemIndex", rtl::GetOrdProp(c, "ItemIndex"));
    }
    if (Is(c, "TCustomListView")) {
        const auto* list = static_cast<ui::TCustomListView*>(c);
        n.Set("itemIndex", list->ItemIndex());
        hostjson::Json columns = hostjson::Json::Array();
        for (int i = 0; i < list->Columns()->Count(); ++i) columns.Push(list->Columns()->Items(i)->Caption());
        n.Set("columns", std::move(columns));
    }
    if (Is(c, "TCustomTabControl")) {
        n.Set("tabIndex", static_cast<ui::TCustomTabControl*>(c)->TabIndex());
        // ListRows returns a value for every tab control, so the dereference holds.
        n.Set("tabs", *ListRows(c));
    } else if (std::optional<hostjson::Json> rows = ListRows(c)) {
        n.Set("rows", std::move(*rows));
    }
    if (form && form->ActiveControl() == c) n.Set("focused", true);
    if (Is(c, "TWinControl")) {
        const auto& controls = static_cast<ui::TWinControl*>(c)->ControlList();
        if (!controls.empty()) {
            hostjson::Json children = hostjson::Json::Array();
            for (ui::TControl* child : controls) children.Push(Node(child, form));
            n.Set("children", std::move(children));
        }
    }
    return n;
}

}  // namespace

// The form, and with it the "focused" mark, is found only for controls. Owned non-controls are
// dumped with no form and listed under "components" only when there are any.
hostjson::Json DumpComponent(rtl::TComponent* c) {
    const ui::TCustomForm* form = Is(c, "TControl") ? ParentFormOf(static_cast<ui::TControl*>(c)) : nullptr;
    hostjson::Json root = Node(c, form);
    hostjson::Json others = hostjson::Json::Array();
    for (rtl::TComponent* owned : c->ComponentList()) {
        if (!Is(owned, "TControl")) others.Push(Node(owned, nullptr));
    }
    if (!others.Items().empty()) root.Set("components", std::move(others));
    return root;
}

}  // namespace launcher
