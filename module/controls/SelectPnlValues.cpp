// The selection panel's values, which need no window: range rules, date reading, the value list, the value text.
#include "module/controls/SelectPnl.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <utility>

#include "module/lib/LibStrs.h"
#include "platform/rtl/CodePages.h"

// ---- Enumerations ------------------------------------------------------------------------------

const rtl::EnumInfo& SelectStyleEnum() {
    // Each enumeration's names are built once, on the first call, and every later call returns the
    // same object.
    static const rtl::EnumInfo info{"TSelectStyle", {"sp_Range", "sp_Discrete", "sp_UserChoice"}};
    return info;
}

const rtl::EnumInfo& ValueTypeEnum() {
    static const rtl::EnumInfo info{"TValueType", {"vt_String", "vt_Number", "vt_Date", "vt_Time", "vt_Float", "vt_OtherMask"}};
    return info;
}

const rtl::EnumInfo& DateTypeEnum() {
    static const rtl::EnumInfo info{"TDateType",
                               {"dt_NoneCare", "dt_YYYYMMDD", "dt_MMDDYYYY", "dt_DDMMYYYY", "dt_YYMMDD", "dt_YYYMMDD"}};
    return info;
}

const rtl::EnumInfo& CheckDuplicateEnum() {
    static const rtl::EnumInfo info{"TCheckDuplicate", {"cd_None", "cd_CheckCase", "cd_CaseInsensitive"}};
    return info;
}

// ---- The range ---------------------------------------------------------------------------------

namespace {

// Counts occurrences that do not overlap: "2024/03/01" with "/" gives 2. Callers must not pass an
// empty part; ReadDateText rejects an empty sign before calling this.
int CountOf(std::string_view text, std::string_view part) {
    int n = 0;
    for (size_t p = text.find(part); p != std::string_view::npos; p = text.find(part, p + part.size())) ++n;
    return n;
}

// The character a mask shows for an empty position, when it is one byte.
char MaskBlankChar(std::string_view mask) {
    if (mask.empty()) return ' ';
    const char32_t blank = ui::MaskGetMaskBlank(mask);
    // A blank above 0x7F falls back to a space, which PlainDecimalText strips in any case.
    return blank < 0x80 ? static_cast<char>(blank) : ' ';
}

// A text that is not an integer reads as 0. So in OrderRange, "abc" against "5" compares 0 with 5
// and leaves the pair as it is.
int64_t IntegerOr0(std::string_view text) {
    int64_t v = 0;
    return rtl::TryStrToInt64(text, v) ? v : 0;
}

}  // namespace

// Returns 0 for anything it cannot read: empty or blank text, an empty sign, a sign count other
// than one or two, a field that is not an integer, or a date that TryEncodeDate rejects. Callers
// treat 0 as "no date".
rtl::TDateTime ReadDateText(std::string_view text, TDateType type, std::string_view dateSign, std::string_view blankText) {
    std::string t = rtl::Trim(text);
    if (t.empty() || t == rtl::Trim(blankText) || dateSign.empty()) return 0;
    const std::string sign(dateSign);
    const int signs = CountOf(t, sign);
    if (signs == 1) {
        // A month without its day: the first of the month.
        switch (type) {
            case dt_YYYYMMDD:
            case dt_YYMMDD:
            case dt_YYYMMDD: t += sign + "01"; break;
            // The day goes between month and year: with "/" as the sign, "03/2024" becomes
            // "03/01/2024". For dt_DDMMYYYY, "03/2024" becomes "01/03/2024".
            case dt_MMDDYYYY: {
                const size_t p = t.find(sign);
                t = t.substr(0, p) + sign + "01" + t.substr(p);
                break;
            }
            case dt_DDMMYYYY: t = "01" + sign + t; break;
            case dt_NoneCare: return 0;
        }
    } else if (signs != 2) {
        return 0;
    }
    // Reached with two signs; dt_NoneCare reads no date on any path.
    if (type == dt_NoneCare) return 0;
    int part[3];
    std::string rest = t;
    for (int& p : part) {
        // CutField takes the fields one at a time, each trimmed before it is parsed.
        if (!rtl::TryStrToInt(rtl::Trim(CutField(rest, sign)), p)) return 0;
    }
    int year = 0, month = 0, day = 0;
    switch (type) {
        case dt_YYYYMMDD: year = part[0], month = part[1], day = part[2]; break;
        case dt_MMDDYYYY: year = part[2], month = part[0], day = part[1]; break;
        case dt_DDMMYYYY: year = part[2], month = part[1], day = part[0]; break;
        case dt_YYMMDD:
        // Both short-year types read the year as the first field plus 1911, so "113/03/01" gives
        // year 2024.
        case dt_YYYMMDD: year = part[0] + 1911, month = part[1], day = part[2]; break;
        case dt_NoneCare: return 0;
    }
    rtl::TDateTime date = 0;
    return rtl::TryEncodeDate(year, month, day, date) ? date : 0;
}

// Drops spaces and the mask's blank, then accepts only an optional sign, digits and at most one
// point. Any other character, or a text with no digits, returns the untouched original, spaces
// included. With '_' as the blank, "_-12.5_" gives "-12.5" and ".5" gives "0.5".
std::string PlainDecimalText(std::string_view text, char maskBlank) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != maskBlank) s += c;
    }
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::string whole, fraction;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            (point ? fraction : whole) += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // A second point, or a letter, gives up on the whole text rather than dropping the
            // character.
            return std::string(text);
        }
    }
    if (whole.empty() && fraction.empty()) return std::string(text);
    std::string r = negative ? "-" : "";
    r += whole.empty() ? "0" : whole;
    if (!fraction.empty()) r += "." + fraction;
    return r;
}

namespace {
// Texts compare as the system's byte strings do: in the bytes of its code page (GBK for 936,
// Big5 for 950), so that a range reads in the order the user's suite gives it.
bool AnsiGreater(const std::string& a, const std::string& b) {
    // Outside code pages 936 and 950, or when both texts are pure ASCII, the UTF-8 bytes are
    // compared directly. Otherwise both texts are converted to the code page and their encoded
    // bytes are compared.
    const int acp = rtl::GetACP();
    if ((acp != 936 && acp != 950) || (rtl::IsValidUtf8(a) && rtl::IsValidUtf8(b) &&
                                       std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                                       std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))) {
        return a > b;
    }
    return rtl::EncodeCodePage(rtl::Utf8ToWideLenient(a), acp) > rtl::EncodeCodePage(rtl::Utf8ToWideLenient(b), acp);
}
}  // namespace

bool OrderRange(const TRangeRules& rules, std::string& beginText, std::string& endText) {
    // A mask that starts with '!' keeps leading and trailing spaces, since they count in such a
    // mask. Returns true only when the two texts were swapped.
    if (rules.EditMask.empty() || rules.EditMask[0] != '!') {
        beginText = rtl::Trim(beginText);
        endText = rtl::Trim(endText);
    }
    // With either end empty, nothing is ordered and no text is rewritten.
    if (beginText.empty() || endText.empty()) return false;
    // A blank edit, or the text that stands for any value, keeps its place.
    const auto held = [&] {
        if (beginText == rules.BlankText || endText == rules.BlankText) return true;
        return rules.UseDiscard && (rtl::Trim(beginText) == rules.Discard || rtl::Trim(endText) == rules.Discard);
    };
    bool exchange = false;
    switch (rules.ValueType) {
        // Numbers are swapped whether or not one end is the blank or discard text; texts that are
        // not integers read as 0.
        case vt_Number: exchange = IntegerOr0(beginText) > IntegerOr0(endText); break;
        case vt_String:
        case vt_Time: exchange = !held() && AnsiGreater(beginText, endText); break;
        case vt_Date:
            // Dates are only ordered when AutoChangeDateSite is set; with dt_NoneCare they are
            // compared as plain text.
            if (!rules.AutoChangeDateSite || held()) break;
            if (rules.DateType == dt_NoneCare) {
                exchange = beginText > endText;
            } else {
                // A text that reads as no date cannot be said to come first: the two stay.
                const rtl::TDateTime b = ReadDateText(beginText, rules.DateType, rules.DateSign, rules.BlankText);
                const rtl::TDateTime e = ReadDateText(endText, rules.DateType, rules.DateSign, rules.BlankText);
                exchange = b != 0 && e != 0 && b > e;
            }
            break;
        case vt_Float: {
            const char blank = MaskBlankChar(rules.EditMask);
            // Both ends are rewritten to plain decimals even when they stay in place. For example,
            // begin "12.5" and end "3" are swapped because 3 < 12.5.
            beginText = PlainDecimalText(beginText, blank);
            endText = PlainDecimalText(endText, blank);
            exchange = rtl::StrToFloatDef(endText, 0) < rtl::StrToFloatDef(beginText, 0);
            break;
        }
        case vt_OtherMask: break;
    }
    if (exchange) std::swap(beginText, endText);
    return exchange;
}

// ---- The value list ----------------------------------------------------------------------------

namespace {

// One collator per code page and thread, built as CompareLocaleText builds its own (the user's
// locale, secondary strength: case does not count), so that the keys order texts as it does.
const icu::Collator* LocaleCollator(int acp) {
    // A failed collator is stored as null too, so creation is not retried for that code page on
    // this thread. Callers then fall back to upper-cased keys.
    thread_local std::map<int, std::unique_ptr<icu::Collator>> collators;
    auto it = collators.find(acp);
    if (it != collators.end()) return it->second.get();
    const char* locale = acp == 936 ? "zh_CN" : acp == 950 ? "zh_TW" : "en_US";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(locale), status));
    if (U_FAILURE(status)) collator.reset();
    if (collator) collator->setStrength(icu::Collator::SECONDARY);
    return collators.emplace(acp, std::move(collator)).first->second.get();
}

// Never empty: an empty key means "not made yet".
std::string CollationKey(const icu::Collator* collator, std::string_view text) {
    // Without a collator, the key is the upper-cased text plus a terminating zero byte, so even ""
    // gives a one-byte key.
    if (!collator) {
        std::string key = rtl::AnsiUpperCase(text);
        key.push_back('\0');
        return key;
    }
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    uint8_t buffer[256];
    const int32_t n = collator->getSortKey(u, buffer, static_cast<int32_t>(sizeof buffer));
    // ICU counts the sort key's terminating zero in its length, so the key is never empty. A key
    // longer than the buffer returns its full size, and a second call fills a string of exactly
    // that size.
    if (n <= static_cast<int32_t>(sizeof buffer)) return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    std::string key(static_cast<size_t>(n), '\0');
    collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    return key;
}

}  // namespace

// Rows are held by raw pointers in rows_ and deleted only by FreeRows, Delete, Add's replacement
// path and DropDuplicates. keys caches one sort key per column, where an empty entry means "not
// made yet". dupKey is the caption's key for the duplicate index.
struct TSelectRows::Row {
    std::vector<std::string> cells;
    mutable std::vector<std::string> keys;  // by column, made when first compared
    std::string dupKey;
    void* tag = nullptr;
};

TSelectRows::TSelectRows() = default;

TSelectRows::~TSelectRows() { FreeRows(); }

void TSelectRows::FreeRows() noexcept {
    for (Row* r : rows_) delete r;
    rows_.clear();
}

const std::vector<std::string>& TSelectRows::Cells(int row) const {
    // The shared bounds check: Tag, SetTag, Compare and Delete call this only for its exception.
    if (row < 0 || row >= Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {row}));
    return rows_[static_cast<size_t>(row)]->cells;
}

const std::string& TSelectRows::Cell(int row, int column) const {
    static const std::string empty;
    const auto& cells = Cells(row);
    // A column past the row's cells reads as one shared empty string, not an error.
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : empty;
}

void* TSelectRows::Tag(int row) const {
    Cells(row);
    return rows_[static_cast<size_t>(row)]->tag;
}

void TSelectRows::SetTag(int row, void* tag) {
    Cells(row);
    rows_[static_cast<size_t>(row)]->tag = tag;
}

void TSelectRows::SetCheckDuplicate(TCheckDuplicate v) {
    if (v == check_) return;
    check_ = v;
    index_.clear();
    // The index can only be built from scratch on an empty list. With rows present it stays
    // unbuilt, and the next Add takes the path that runs RemoveDuplicates, which builds it.
    indexed_ = v != cd_None && rows_.empty();
}

void TSelectRows::SetSorted(bool v) {
    sorted_ = v;
    // Turning sorting off keeps the current order.
    if (v) Sort();
}

void TSelectRows::SetSortOrder(int column, bool ascending) {
    // Only stores the order; nothing is re-sorted until Sort or SetSorted(true). A negative column
    // becomes 0.
    sortColumn_ = std::max(column, 0);
    ascending_ = ascending;
}

void TSelectRows::CheckLocale() const {
    const int acp = rtl::GetACP();
    // Keys from different collators cannot be compared, so a change of code page drops every
    // cached key. The non-empty emptyKey_ also marks that a first call has happened.
    if (acp == keyAcp_ && !emptyKey_.empty()) return;
    keyAcp_ = acp;
    for (const Row* r : rows_) r->keys.clear();
    emptyKey_ = CollationKey(LocaleCollator(acp), "");
}

const std::string& TSelectRows::KeyOf(const Row& row, int column) const {
    // A missing column compares as the empty text.
    if (column < 0 || column >= static_cast<int>(row.cells.size())) return emptyKey_;
    if (row.keys.size() < row.cells.size()) row.keys.resize(row.cells.size());
    std::string& key = row.keys[static_cast<size_t>(column)];
    // An empty slot means "not made", which works only because CollationKey never returns an empty
    // key.
    if (key.empty()) key = CollationKey(LocaleCollator(keyAcp_), row.cells[static_cast<size_t>(column)]);
    return key;
}

int TSelectRows::CompareRows(const Row& a, const Row& b) const {
    // Ties fall back to column 0, then column 1, skipping any column already compared. With
    // sortColumn_ 0 the order is {0,0,1}, so columns 0 and 1 are compared once each. Descending
    // reverses the tie-breaks too.
    const int order[3] = {sortColumn_, 0, 1};
    for (int i = 0; i < 3; ++i) {
        const int column = order[i];
        if ((i >= 1 && column == order[0]) || (i == 2 && column == order[1])) continue;
        const int r = KeyOf(a, column).compare(KeyOf(b, column));
        if (r != 0) {
            const int sign = r < 0 ? -1 : 1;
            return ascending_ ? sign : -sign;
        }
    }
    return 0;
}

int TSelectRows::Compare(int a, int b) const {
    Cells(a);
    Cells(b);
    // Cached keys must match the current code page before any comparison; every path that compares
    // calls CheckLocale first.
    CheckLocale();
    return CompareRows(*rows_[static_cast<size_t>(a)], *rows_[static_cast<size_t>(b)]);
}

// Expects CheckLocale to have been called; Add does this.
int TSelectRows::UpperBound(const Row& row) const {
    // After the rows it equals, as a sorted list adds.
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareRows(row, *rows_[static_cast<size_t>(mid)]) < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

int TSelectRows::IndexOfRow(const Row* row) const {
    // In a sorted list, a binary search finds the first row equal to the given one, then scans the
    // run of equal rows for the same pointer. The linear scan below also covers a row that the
    // search missed.
    if (sorted_) {
        int lo = 0, hi = Count();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (CompareRows(*rows_[static_cast<size_t>(mid)], *row) < 0) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        for (int i = lo; i < Count() && CompareRows(*rows_[static_cast<size_t>(i)], *row) == 0; ++i) {
            if (rows_[static_cast<size_t>(i)] == row) return i;
        }
    }
    for (int i = 0; i < Count(); ++i) {
        if (rows_[static_cast<size_t>(i)] == row) return i;
    }
    return -1;
}

std::string TSelectRows::DupKeyOf(const std::string& caption) const {
    // With cd_CheckCase the caption is used unchanged, so "a" and "A" are different keys.
    return check_ == cd_CaseInsensitive ? rtl::AnsiUpperCase(caption) : caption;
}

void TSelectRows::PadTo(int cells) {
    // Only ever widens: every row already holds cellCount_ cells and callers pass at least that.
    for (Row* r : rows_) r->cells.resize(static_cast<size_t>(cells));
    cellCount_ = cells;
}

// Keeps, per column, a count of cells of each length, so the longest length can be lowered on
// removal without rescanning rows. For example, with lengths 3, 5 and 5, removing one 5 keeps 5
// and removing the other walks down to 3.
void TSelectRows::Track(const Row& row, int delta) {
    for (size_t k = 0; k < row.cells.size(); ++k) {
        const int len = TextLength(row.cells[k]);
        // Empty cells are never counted. This keeps padding, which adds empty cells after a row
        // was tracked, from unbalancing a later removal.
        if (len == 0) continue;
        if (lengthCounts_.size() <= k) {
            lengthCounts_.resize(k + 1);
            maxLength_.resize(k + 1, 0);
        }
        auto& counts = lengthCounts_[k];
        if (counts.size() <= static_cast<size_t>(len)) counts.resize(static_cast<size_t>(len) + 1, 0);
        counts[static_cast<size_t>(len)] += delta;
        int& most = maxLength_[k];
        if (delta > 0) {
            most = std::max(most, len);
        } else {
            while (most > 0 && counts[static_cast<size_t>(most)] == 0) --most;
        }
    }
}

std::unique_ptr<TSelectRows::Row> TSelectRows::NewRow(std::vector<std::string> cells) {
    auto row = std::make_unique<Row>();
    row->cells = std::move(cells);
    // Lengths are counted at once, so a row built and then dropped must be untracked by the
    // caller.
    row->cells.resize(static_cast<size_t>(cellCount_));
    Track(*row, +1);
    return row;
}

void TSelectRows::AppendRows(std::vector<std::vector<std::string>>& rows) {
    for (auto& r : rows) {
        if (r.empty()) continue;
        auto row = NewRow(std::move(r));
        // The unique_ptr is released only after push_back succeeds, so a throwing push_back still
        // frees the row.
        rows_.push_back(row.get());
        row.release();
    }
}

bool TSelectRows::Add(std::vector<std::string> cells) {
    if (cells.empty()) return false;
    CheckLocale();
    const int n = static_cast<int>(cells.size());
    // A wider row widens every row. Padded is reported only when there were rows to widen.
    if (n > cellCount_) {
        const bool padded = !rows_.empty();
        PadTo(n);
        if (padded) Notify(TChange::Padded, -1);
    }
    auto row = NewRow(std::move(cells));
    Row* added = row.get();
    if (check_ != cd_None) added->dupKey = DupKeyOf(added->cells[0]);
    // In a sorted list, the new row goes after the rows it equals; otherwise it goes at the end.
    const int pos = sorted_ ? UpperBound(*added) : Count();
    if (check_ != cd_None && indexed_) {
        auto it = index_.find(added->dupKey);
        if (it != index_.end()) {
            Row* existing = it->second;
            // Of two rows with one caption the first in the list stays.
            if (!sorted_ || CompareRows(*added, *existing) >= 0) {
                Track(*added, -1);
                return true;
            }
            index_.erase(it);
            rows_.insert(rows_.begin() + pos, added);
            row.release();
            index_.emplace(added->dupKey, added);
            Notify(TChange::Inserted, pos);
            // Looked up after the insert, so the index already accounts for the new row ahead of
            // the old one.
            const int old = IndexOfRow(existing);
            if (old >= 0) {
                Track(*existing, -1);
                rows_.erase(rows_.begin() + old);
                delete existing;
                Notify(TChange::Deleted, old);
            }
            return true;
        }
        rows_.insert(rows_.begin() + pos, added);
        row.release();
        index_.emplace(added->dupKey, added);
        Notify(TChange::Inserted, pos);
        return true;
    }
    rows_.insert(rows_.begin() + pos, added);
    row.release();
    Notify(TChange::Inserted, pos);
    // Returns true even when the new row is dropped as a duplicate; false only for an empty row.
    if (check_ != cd_None) RemoveDuplicates();
    return true;
}

bool TSelectRows::AddRows(std::vector<std::vector<std::string>> rows) {
    CheckLocale();
    bool ok = true;
    int most = cellCount_;
    for (const auto& r : rows) {
        // An empty row is skipped and makes the result false, but the other rows are still added.
        if (r.empty()) ok = false;
        most = std::max(most, static_cast<int>(r.size()));
    }
    PadTo(most);
    rows_.reserve(rows_.size() + rows.size());
    AppendRows(rows);
    // Added one by one each would go after the rows it equals, and the first of a caption would
    // stay: a stable sort and one check give the same list.
    if (sorted_) std::stable_sort(rows_.begin(), rows_.end(), [this](const Row* a, const Row* b) { return CompareRows(*a, *b) < 0; });
    if (check_ != cd_None) DropDuplicates();
    // One Reset replaces per-row notifications, including those for dropped duplicates.
    Notify(TChange::Reset, -1);
    return ok;
}

void TSelectRows::Assign(std::vector<std::vector<std::string>> rows) {
    FreeRows();
    index_.clear();
    lengthCounts_.clear();
    maxLength_.clear();
    cellCount_ = 0;
    // Rows are taken as given: no sorting and no duplicate check.
    for (const auto& r : rows) cellCount_ = std::max(cellCount_, static_cast<int>(r.size()));
    AppendRows(rows);
    if (rows_.empty()) cellCount_ = 0;
    // The index is valid only for an empty list; otherwise the next Add rebuilds it through
    // RemoveDuplicates.
    indexed_ = check_ != cd_None && rows_.empty();
    Notify(TChange::Reset, -1);
}

void TSelectRows::Delete(int row) {
    Cells(row);
    Row* r = rows_[static_cast<size_t>(row)];
    if (indexed_) {
        auto it = index_.find(r->dupKey);
        // The entry is removed only if it names this very row.
        if (it != index_.end() && it->second == r) index_.erase(it);
    }
    Track(*r, -1);
    rows_.erase(rows_.begin() + row);
    delete r;
    if (rows_.empty()) {
        cellCount_ = 0;
        // An emptied list can hold an index that is complete from the start.
        indexed_ = check_ != cd_None;
    }
    Notify(TChange::Deleted, row);
}

void TSelectRows::Clear() {
    FreeRows();
    index_.clear();
    indexed_ = check_ != cd_None;
    cellCount_ = 0;
    lengthCounts_.clear();
    maxLength_.clear();
    Notify(TChange::Reset, -1);
}

void TSelectRows::Sort() {
    CheckLocale();
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row* a, const Row* b) { return CompareRows(*a, *b) < 0; });
    // Reordered carries no index because any row may have moved.
    Notify(TChange::Reordered, -1);
}

std::vector<int> TSelectRows::DropDuplicates() {
    std::vector<int> dropped;
    index_.clear();
    if (check_ == cd_None) {
        indexed_ = false;
        return dropped;
    }
    index_.reserve(rows_.size());
    RowList kept;
    kept.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row* r = rows_[i];
        // Every row's key is recomputed, since rows from Assign or AppendRows have none and the
        // duplicate mode may have changed. With cd_CaseInsensitive, captions "A", "a", "B" drop
        // index 1.
        r->dupKey = DupKeyOf(r->cells[0]);
        if (index_.find(r->dupKey) != index_.end()) {
            dropped.push_back(static_cast<int>(i));
            Track(*r, -1);
            delete r;
        } else {
            index_.emplace(r->dupKey, r);
            kept.push_back(r);
        }
    }
    rows_.swap(kept);
    if (rows_.empty()) cellCount_ = 0;
    indexed_ = true;
    // Indexes are those the rows had before dropping, in ascending order.
    return dropped;
}

void TSelectRows::RemoveDuplicates() {
    const std::vector<int> dropped = DropDuplicates();
    // From the last, so that every index still names the row it named before.
    for (size_t i = dropped.size(); i-- > 0;) Notify(TChange::Deleted, dropped[i]);
}

int TSelectRows::MaxCellLength(int column) const {
    return column >= 0 && column < static_cast<int>(maxLength_.size()) ? maxLength_[static_cast<size_t>(column)] : 0;
}

std::string TSelectRows::ListText() const {
    size_t size = 0;
    for (const Row* r : rows_) {
        for (const auto& c : r->cells) size += c.size() + 1;
    }
    std::string out;
    // The estimate counts one byte per cell for its separator or row end.
    out.reserve(size);
    for (const Row* r : rows_) {
        for (size_t k = 0; k < r->cells.size(); ++k) {
            if (k > 0) out += kListCellSep;
            out += r->cells[k];
        }
        out += kListRowEnd;
    }
    return out;
}

bool TSelectRows::LoadListText(std::string_view text) {
    Clear();
    if (text.empty()) return true;
    // Clear sends a Reset, and AddRows sends another.
    return AddRows(SplitListText(text));
}

std::vector<std::vector<std::string>> TSelectRows::SplitListText(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    // The <= lets a last row without a row end be read, once the row-end search has run off the
    // end.
    while (start <= text.size()) {
        size_t end = text.find(kListRowEnd, start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        // Empty pieces are skipped, so with S as the cell separator and E as the row end, "aSbEEc"
        // gives rows {a,b} and {c}. No row this yields is empty.
        if (!piece.empty()) {
            std::vector<std::string> cells;
            size_t from = 0;
            for (;;) {
                const size_t sep = piece.find(kListCellSep, from);
                if (sep == std::string_view::npos) {
                    cells.emplace_back(piece.substr(from));
                    break;
                }
                cells.emplace_back(piece.substr(from, sep - from));
                // A trailing separator yields a trailing empty cell.
                from = sep + 1;
            }
            rows.push_back(std::move(cells));
        }
        start = end + 1;
    }
    return rows;
}

int TSelectRows::TextLength(std::string_view text) {
    int n = 0;
    for (char c : text) {
        // Any non-ASCII character counts as 2, however many UTF-8 bytes it takes: "aé" gives 3.
        if (static_cast<unsigned char>(c) < 0x80) {
            ++n;
        } else if (!rtl::IsUtf8Continuation(c)) {
            n += 2;  // a lead byte: one character of two bytes in the system's code page
        }
    }
    return n;
}

// ---- The panel value text ----------------------------------------------------------------------

std::string PanelValueText(const TPanelValue& value) {
    // The style's name comes first, then its fields, each after a separator. sp_Range gives
    // "sp_Range", separator, begin, separator, end.
    std::string s = SelectStyleEnum().NameOf(value.Style);
    const auto add = [&s](std::string_view field) {
        s += kPanelFieldSep;
        s += field;
    };
    switch (value.Style) {
        case sp_Range:
            add(value.BeginText);
            add(value.EndText);
            break;
        case sp_Discrete: add(value.ListText); break;
        case sp_UserChoice:
            add(rtl::BooleanEnum().NameOf(value.UserChoice ? 1 : 0));
            if (value.UserChoice) {
                add(value.BeginText);
                add(value.EndText);
            } else {
                add(value.ListText);
            }
            break;
    }
    return s;
}

bool ReadPanelValueText(std::string_view text, TPanelValue& value) {
    const std::string_view sep(&kPanelFieldSep, 1);
    // Fields are numbered from 1; the first is the style's name. An unknown name fails.
    const int style = SelectStyleEnum().ValueOf(GetField(text, sep, 1));
    if (style < 0) return false;
    // Built apart from value, so a failed read leaves value as it was.
    TPanelValue v;
    v.Style = static_cast<TSelectStyle>(style);
    switch (v.Style) {
        case sp_Range:
            v.BeginText = GetField(text, sep, 2);
            v.EndText = GetField(text, sep, 3);
            break;
        case sp_Discrete: v.ListText = GetField(text, sep, 2); break;
        case sp_UserChoice: {
            const int choice = rtl::BooleanEnum().ValueOf(GetField(text, sep, 2));
            if (choice < 0) return false;
            v.UserChoice = choice == 1;
            if (v.UserChoice) {
                v.BeginText = GetField(text, sep, 3);
                v.EndText = GetField(text, sep, 4);
            } else {
                v.ListText = GetField(text, sep, 3);
            }
            break;
        }
    }
    value = std::move(v);
    return true;
}
