/*
 * Implements edit masks: free functions read a mask string at 1-based offsets to classify its
 * characters, find its trailing save and blank fields, and convert between mask offsets and
 * 0-based text positions, which directives and fields do not occupy. TCustomMaskEdit keeps the
 * mask with its derived blank, save flag and position count, which SetEditMask sets together, and
 * holds the laid-out text (literals plus blanks) as its edit text. Typed characters go TypeText →
 * CharKey → TypeChar → InputChar/DoInputChar, and deletions go through DeleteKeys. Caret moves use
 * SetCursor, which selects one character. Text strips the layout, and leaving the control runs
 * ValidateEdit.
 */
#include "platform/ui/Mask.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/rtl/CodePages.h"

namespace ui {

using rtl::CodePointsToUtf8;
using rtl::Utf8ToCodePoints;

namespace {

// The mask rules work on characters at 1-based mask offsets, as the class library's do.
enum class MaskCharType { mcNone, mcLiteral, mcIntlLiteral, mcDirective, mcMask, mcMaskOpt, mcFieldSeparator, mcField };

// Bit flags combined by CurrentDirectives; several can be set at once.
enum : unsigned { mdReverseDir = 1, mdUpperCase = 2, mdLowerCase = 4, mdLiteralChar = 8 };

constexpr char32_t kDirReverse = U'!';
constexpr char32_t kDirUpperCase = U'>';
constexpr char32_t kDirLowerCase = U'<';
constexpr char32_t kDirLiteral = U'\\';
constexpr char32_t kFieldSeparator = U';';
// A '0' in the save field makes GetMaskSave report false, so literals are not kept in the value.
constexpr char32_t kNoSave = U'0';
// Blank used when the mask has no blank field, and the default SetEditMask restores.
constexpr char32_t kDefaultBlank = U'_';

// Virtual-key codes for End and Home, handled in KeyDown.
constexpr uint16_t kVkEnd = 0x23;
constexpr uint16_t kVkHome = 0x24;

const char* const kMaskEditError = "Invalid input value.  Use escape key to abandon changes";

int Len(const std::u32string& s) { return static_cast<int>(s.size()); }

// The character at a 1-based offset; 0 outside (as reading past a string's end gives its
// terminating zero).
char32_t At(const std::u32string& s, int offset) { return offset >= 1 && offset <= Len(s) ? s[static_cast<size_t>(offset - 1)] : 0; }

// 1-based substring. An index below 1 starts at 1, a count past the end is cut by substr, and a
// non-positive count or an index past the end gives empty; Copy(U"abc", 2, 5) is "bc".
std::u32string Copy(const std::u32string& s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > Len(s)) return {};
    return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// Checks run in order, so an escaped character is a literal even when it is ';' or a mask letter.
// Only the last four characters can be separators or fields: in "99/99;0;_" offsets 6 and 8 are
// separators and 7 and 9 are fields.
MaskCharType CharType(const std::u32string& mask, int offset) {
    const int len = Len(mask);
    if (offset < 1 || offset > len) return MaskCharType::mcNone;
    const char32_t c = At(mask, offset);
    // A backslash that is itself escaped (preceded by another backslash) does not escape the
    // character after it.
    if (offset > 1 && At(mask, offset - 1) == kDirLiteral && !(offset > 2 && At(mask, offset - 2) == kDirLiteral)) {
        return MaskCharType::mcLiteral;
    }
    if (c == kFieldSeparator && len >= 4 && offset > len - 4) return MaskCharType::mcFieldSeparator;
    if (len >= 4 && offset > len - 4 && offset > 1 && At(mask, offset - 1) == kFieldSeparator &&
        !(offset > 2 && At(mask, offset - 2) == kDirLiteral)) {
        return MaskCharType::mcField;
    }
    switch (c) {
        case U':':
        case U'/': return MaskCharType::mcIntlLiteral;
        case kDirReverse:
        case kDirUpperCase:
        case kDirLowerCase:
        case kDirLiteral: return MaskCharType::mcDirective;
        case U'l':
        case U'a':
        case U'c':
        case U'#':
        case U'9': return MaskCharType::mcMaskOpt;
        case U'L':
        case U'A':
        case U'C':
        case U'0': return MaskCharType::mcMask;
        default: return MaskCharType::mcLiteral;
    }
}

bool IsLiteralType(MaskCharType t) { return t == MaskCharType::mcLiteral || t == MaskCharType::mcIntlLiteral; }
bool IsMaskType(MaskCharType t) { return t == MaskCharType::mcMask || t == MaskCharType::mcMaskOpt; }

// '!' anywhere in the mask sets reverse direction, whatever the offset, while case directives
// count only before the offset and the last one wins. For ">LL<ll" at offset 5, '>' sets upper,
// then '<' clears it and sets lower.
unsigned CurrentDirectives(const std::u32string& mask, int offset) {
    unsigned r = 0;
    for (int i = 1; i <= Len(mask); ++i) {
        const char32_t c = At(mask, i);
        if (c == kDirReverse) {
            r |= mdReverseDir;
        } else if (c == kDirUpperCase && i < offset) {
            r &= ~mdLowerCase;
            // "<>" ends the case switching.
            if (!(i > 1 && At(mask, i - 1) == kDirLowerCase)) r |= mdUpperCase;
        } else if (c == kDirLowerCase && i < offset) {
            r &= ~mdUpperCase;
            r |= mdLowerCase;
        }
    }
    if (CharType(mask, offset) == MaskCharType::mcLiteral) r |= mdLiteralChar;
    return r;
}

char32_t IntlLiteralToChar(char32_t c) {
    // Both separators come from the format settings and are read as a single byte value from 0 to
    // 255.
    if (c == U':') return static_cast<unsigned char>(rtl::FormatSettings().TimeSeparator);
    if (c == U'/') return static_cast<unsigned char>(rtl::FormatSettings().DateSeparator);
    return c;
}

// The literals put in between the characters of the value, blanks added for missing positions
// (at the end, or at the start with "!").
std::u32string DoFormatText(const std::u32string& mask, const std::u32string& value, char32_t blank) {
    // Forward case, mask "99/99", value "12", blank '_': the two digits pass, '/' is inserted at
    // position 3, and both remaining mask positions append a blank, giving "12/__". Characters of
    // the value beyond the mask's positions stay at the end.
    std::u32string r = value;
    if (!(CurrentDirectives(mask, 1) & mdReverseDir)) {
        int offset = 1;
        for (int mo = 1; mo <= Len(mask); ++mo) {
            const MaskCharType t = CharType(mask, mo);
            if (IsLiteralType(t)) {
                r = Copy(r, 1, offset - 1) + IntlLiteralToChar(At(mask, mo)) + Copy(r, offset, Len(r) - offset + 1);
                ++offset;
            } else if (IsMaskType(t)) {
                if (offset > Len(r)) r.push_back(blank);
                ++offset;
            }
        }
    } else {
        // Reverse case walks the mask from its end while consuming the value from its right. Mask
        // "!99/99", value "123": two digits are consumed, '/' goes after "1" to give "1/23", one
        // more digit is consumed, and the last mask position prepends a blank, giving "_1/23".
        int offset = Len(r);
        for (int i = 0; i < Len(mask); ++i) {
            const int mo = Len(mask) - i;
            const MaskCharType t = CharType(mask, mo);
            if (IsLiteralType(t)) {
                r = Copy(r, 1, offset) + IntlLiteralToChar(At(mask, mo)) + Copy(r, offset + 1, Len(r) - offset);
            } else if (IsMaskType(t)) {
                if (offset < 1) {
                    r.insert(r.begin(), blank);
                } else {
                    --offset;
                }
            }
        }
    }
    return r;
}

// Scans the last five characters backwards for up to two field separators; the save field is the
// character after the earlier one. For "99/99;0;_" the separators are at 6 and 8, At(7) is '0', so
// the result is false; with a single separator, that one is used.
bool GetMaskSave(const std::u32string& mask) {
    const int len = Len(mask);
    if (len < 4) return true;
    int sep1 = -1, sep2 = -1;
    int i = len;
    while (sep2 < 0) {
        if (CharType(mask, i) == MaskCharType::mcFieldSeparator) {
            if (sep1 < 0) {
                sep1 = i;
            } else {
                sep2 = i;
            }
        }
        --i;
        if (i <= 0 || i < len - 4) break;
    }
    if (sep2 < 0) sep2 = sep1;
    // A separator that ends the mask has no save character after it, so saving stays on.
    if (sep2 > 0 && sep2 != len) return At(mask, sep2 + 1) != kNoSave;
    return true;
}

// For "99/99;0;_", offset 8 is a separator and 7 is a field, so the blank is '_'.
char32_t GetMaskBlank(const std::u32string& mask) {
    const int len = Len(mask);
    // The blank field counts only together with a save field.
    if (len >= 4 && CharType(mask, len - 1) == MaskCharType::mcFieldSeparator &&
        (CharType(mask, len - 2) == MaskCharType::mcField || CharType(mask, len - 3) == MaskCharType::mcFieldSeparator)) {
        return At(mask, len);
    }
    return kDefaultBlank;
}

// The 0-based text offset after the mask character at a mask offset (its count of positions).
int MaskOffsetToOffset(const std::u32string& mask, int maskOffset) {
    int r = 0;
    for (int i = 1; i <= maskOffset; ++i) {
        const MaskCharType t = CharType(mask, i);
        if (t != MaskCharType::mcDirective && t != MaskCharType::mcField && t != MaskCharType::mcFieldSeparator) ++r;
    }
    return r;
}

// The mask offset of a 0-based text offset; -1 beyond the mask's positions.
int OffsetToMaskOffset(const std::u32string& mask, int offset) {
    // An offset equal to the position count passes this check and maps to the next character after
    // the last position, or to the mask's length when none follows.
    if (offset > MaskOffsetToOffset(mask, Len(mask))) return -1;
    int r = 0;
    int count = offset;
    for (int i = 1; i <= Len(mask); ++i) {
        ++r;
        // Only directives are skipped here, unlike MaskOffsetToOffset.
        if (CharType(mask, i) != MaskCharType::mcDirective) {
            if (--count < 0) return r;
        }
    }
    return r;
}

bool IsLiteralChar(const std::u32string& mask, int offset) {
    const int mo = OffsetToMaskOffset(mask, offset);
    // Offsets outside the mask's positions are never literal.
    return mo >= 0 && IsLiteralType(CharType(mask, mo));
}

// The subfield is value[startFld, stopFld) in 1-based offsets, ending at its literal. A short one
// gets blanks before the literal, or at its start in reverse. A long one keeps its first len
// characters, or its last in reverse. Value "1/", 1, 2, len 2 gives "1_/".
std::u32string PadSubField(const std::u32string& mask, const std::u32string& value, int startFld, int stopFld, int len,
                           char32_t blank) {
    const bool reverse = CurrentDirectives(mask, 1) & mdReverseDir;
    if (stopFld - startFld < len) {
        const int startPad = reverse ? startFld - 1 : stopFld - 1;
        std::u32string r = Copy(value, 1, startPad);
        r.append(static_cast<size_t>(len - (stopFld - startFld)), blank);
        return r + Copy(value, startPad + 1, Len(value));
    }
    if (stopFld - startFld > len) {
        if (reverse) return Copy(value, 1, startFld - 1) + Copy(value, stopFld - len, Len(value));
        return Copy(value, 1, startFld + len - 1) + Copy(value, stopFld, Len(value));
    }
    return value;
}

// Each part of the value between two literals padded or cut to the part's length in the mask.
std::u32string PadInputLiterals(const std::u32string& mask, const std::u32string& value, char32_t blank) {
    // lastLiteral is the 1-based text position of the previous literal, so each search starts
    // after it.
    int lastLiteral = 0;
    std::u32string r = value;
    for (int mo = 1; mo <= Len(mask); ++mo) {
        if (!IsLiteralType(CharType(mask, mo))) continue;
        const char32_t lit = IntlLiteralToChar(At(mask, mo));
        // MaskOffsetToOffset counts the literal itself, giving the literal's own 1-based text
        // position; the part before it therefore has offset - (lastLiteral + 1) positions.
        const int offset = MaskOffsetToOffset(mask, mo);
        int endSubFld = Len(r) + 1;
        for (int j = lastLiteral + 1; j <= Len(r); ++j) {
            if (At(r, j) == lit) {
                endSubFld = j;
                break;
            }
        }
        // A missing literal is appended so the following parts still line up. Mask "99/99", value
        // "1/2" becomes "1_/2" here and "1_/2_" after the final fill.
        if (endSubFld > Len(r)) r.push_back(lit);
        r = PadSubField(mask, r, lastLiteral + 1, endSubFld, offset - (lastLiteral + 1), blank);
        lastLiteral = offset;
    }
    // Extra characters are cut and missing ones filled, so the result has exactly the mask's
    // position count.
    const int maxChars = MaskOffsetToOffset(mask, Len(mask));
    if (Len(r) > maxChars) r = Copy(r, 1, maxChars);
    while (Len(r) < maxChars) r.push_back(blank);
    return r;
}

}  // namespace

// Formats with spaces for blanks: kept literals are aligned with the typed ones, while unsaved
// ones are inserted between value characters.
std::string FormatMaskText(std::string_view editMask, std::string_view value) {
    const std::u32string mask = Utf8ToCodePoints(editMask);
    if (GetMaskSave(mask)) return CodePointsToUtf8(PadInputLiterals(mask, Utf8ToCodePoints(value), U' '));
    return CodePointsToUtf8(DoFormatText(mask, Utf8ToCodePoints(value), U' '));
}

bool MaskGetMaskSave(std::string_view editMask) { return GetMaskSave(Utf8ToCodePoints(editMask)); }

char32_t MaskGetMaskBlank(std::string_view editMask) { return GetMaskBlank(Utf8ToCodePoints(editMask)); }

// Count of text positions, so directives and the trailing fields are not counted.
int MaskMaxChars(std::string_view editMask) {
    const std::u32string mask = Utf8ToCodePoints(editMask);
    return MaskOffsetToOffset(mask, Len(mask));
}

// ---- TCustomMaskEdit -----------------------------------------------------------------------------

const rtl::ClassInfo& TCustomMaskEdit::StaticClassInfo() {
    // Adds the mask and IME properties to those of the base edit's class info.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCustomMaskEdit>("TCustomMaskEdit", &TCustomEdit::StaticClassInfo())
                                      .Str("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask)
                                      .Enum("ImeMode", ImeModeEnum(), &TCustomMaskEdit::ImeMode, &TCustomMaskEdit::SetImeMode, 3)
                                      .Str("ImeName", &TCustomMaskEdit::ImeName, &TCustomMaskEdit::SetImeName)
                                      .Build();
    return info;
}

TCustomMaskEdit::TCustomMaskEdit(rtl::TComponent* owner) : TCustomEdit(owner) {}

// Mask positions count code points, while the base edit stores UTF-8.
std::u32string TCustomMaskEdit::Edit32() const { return Utf8ToCodePoints(GetEditText()); }

// The old value is read before the fields change, so Text is still stripped with the old mask.
// While designing with a new non-empty mask the laid-out text is carried over as it stands;
// otherwise the stripped value is laid out again under the new mask.
void TCustomMaskEdit::SetEditMask(const std::string& v) {
    if (v == editMask_) return;
    const bool designing = (ComponentState() & rtl::csDesigning) && !v.empty() && !IsLoading();
    const std::string saveText = designing ? EditText() : Text();
    editMask_ = v;
    mask_ = Utf8ToCodePoints(v);
    maxChars_ = 0;
    maskBlank_ = kDefaultBlank;
    maskSave_ = true;
    if (!v.empty()) {
        maskBlank_ = GetMaskBlank(mask_);
        maskSave_ = GetMaskSave(mask_);
        maxChars_ = MaskOffsetToOffset(mask_, Len(mask_));
    }
    SetMaxLength(maxChars_);
    if (designing) {
        SetEditText(saveText);
    } else {
        SetText(saveText);
    }
}

// Text set here is a new starting point: Reset returns to oldValue_, and the caret selects the
// first non-literal position.
void TCustomMaskEdit::SetEditText(const std::string& v) {
    if (GetEditText() != v) TCustomEdit::SetText(v);
    // Text set in code: the edit is unchanged and the caret goes to the first position.
    modified_ = false;
    oldValue_ = GetEditText();
    if (IsMasked()) {
        SetSel(0, 0);
        SetCursor(GetNextEditChar(0));
    }
}

// offset tracks the current position in r as literals are removed. Mask "99/99", blank '_', value
// "1_/2_": the '/' is removed to give "1_2_", the trailing blank is trimmed, and the inner blank
// becomes a space, giving "1 2".
std::u32string TCustomMaskEdit::RemoveEditFormat(const std::u32string& value) const {
    int offset = 1;
    std::u32string r = value;
    for (int mo = 1; mo <= Len(mask_); ++mo) {
        const MaskCharType t = CharType(mask_, mo);
        if (IsLiteralType(t)) r = Copy(r, 1, offset - 1) + Copy(r, offset + 1, Len(r) - offset);
        if (IsMaskType(t)) ++offset;
    }
    // Only blanks on the unfilled side are trimmed: leading ones in reverse direction, trailing
    // ones otherwise.
    if (CurrentDirectives(mask_, 1) & mdReverseDir) {
        size_t first = 0;
        while (first < r.size() && r[first] == maskBlank_) ++first;
        r.erase(0, first);
    } else {
        while (!r.empty() && r.back() == maskBlank_) r.pop_back();
    }
    if (maskBlank_ != U' ') std::replace(r.begin(), r.end(), maskBlank_, U' ');
    return r;
}

std::string TCustomMaskEdit::GetText() const {
    if (!IsMasked()) return GetEditText();
    std::u32string r = RemoveEditFormat(Edit32());
    // With saved literals they are put back with spaces for missing positions: "1 2" under "99/99"
    // becomes "1 /2 ".
    if (maskSave_) r = DoFormatText(mask_, r, U' ');
    return CodePointsToUtf8(r);
}

void TCustomMaskEdit::SetText(const std::string& v) {
    if (!IsMasked()) {
        SetEditText(v);
        return;
    }
    std::u32string t = Utf8ToCodePoints(v);
    // Input is laid out with the control's blank before it is stored, and while designing a value
    // missing a required character is rejected with an exception.
    t = maskSave_ ? PadInputLiterals(mask_, t, maskBlank_) : DoFormatText(mask_, t, maskBlank_);
    if ((ComponentState() & rtl::csDesigning) && !IsLoading()) {
        int pos = 0;
        if (!Validate(CodePointsToUtf8(t), pos)) throw EDBEditError("Invalid input value");
    }
    SetEditText(CodePointsToUtf8(t));
}

void TCustomMaskEdit::Reset() {
    // Without a change of the user there is nothing to take back.
    if (!modified_) return;
    SetEditText(oldValue_);
    modified_ = false;
}

// Walks the mask while offset follows the 1-based text position; directives and fields do not
// advance it. A required position fails when it holds the blank, or a space unless its mask
// character is 'C', and pos then gets its 0-based position for the caret.
bool TCustomMaskEdit::Validate(const std::string& value, int& pos) const {
    const std::u32string v = Utf8ToCodePoints(value);
    int offset = 1;
    for (int mo = 1; mo <= Len(mask_); ++mo) {
        const MaskCharType t = CharType(mask_, mo);
        if (IsLiteralType(t) || t == MaskCharType::mcMaskOpt) {
            ++offset;
        } else if (t == MaskCharType::mcMask && !v.empty()) {
            // An emptied edit passes: only a laid-out text has positions to check.
            const char32_t c = At(v, offset);
            if (c == maskBlank_ || (c == U' ' && At(mask_, mo) != U'C')) {
                pos = offset - 1;
                return false;
            }
            ++offset;
        }
    }
    return true;
}

// Throws; it does not return.
void TCustomMaskEdit::ValidateError() { throw EDBEditError(kMaskEditError); }

// Only a modified masked edit is checked. On failure outside design time focus is taken back, the
// caret goes to the failing position, and the exception follows.
void TCustomMaskEdit::ValidateEdit() {
    if (!IsMasked() || !modified_) return;
    int pos = 0;
    if (Validate(GetEditText(), pos)) return;
    if (!(ComponentState() & rtl::csDesigning)) {
        // Back into the edit without running its enter event again.
        TCustomForm* form = GetParentForm(this);
        if (form && CanFocus()) {
            // reEnter_ makes the CM_ENTER caused by SetFocus skip saving oldValue_ and the base
            // enter handling.
            reEnter_ = form->Visible();
            SetFocus();
        }
    }
    SetCursor(pos);
    ValidateError();
}

// ---- Caret -------------------------------------------------------------------------------------

void TCustomMaskEdit::GetSel(int& start, int& stop) const {
    // The base edit keeps the selection in bytes; the mask counts characters.
    const std::string t = GetEditText();
    // Converts a byte offset into the count of characters before it, clamped to the text.
    auto chars = [&](int bytes) {
        bytes = std::clamp(bytes, 0, static_cast<int>(t.size()));
        return static_cast<int>(rtl::Utf8CharCount(std::string_view(t).substr(0, static_cast<size_t>(bytes))));
    };
    start = chars(SelStart());
    stop = chars(SelStart() + SelLength());
}

// Character offsets are clamped with stop no less than start, then turned into byte offsets by
// encoding each prefix.
void TCustomMaskEdit::SetSel(int start, int stop) {
    const std::u32string t = Edit32();
    start = std::clamp(start, 0, Len(t));
    stop = std::clamp(stop, start, Len(t));
    const int b0 = static_cast<int>(CodePointsToUtf8(t.substr(0, static_cast<size_t>(start))).size());
    const int b1 = static_cast<int>(CodePointsToUtf8(t.substr(0, static_cast<size_t>(stop))).size());
    SetSelStart(b0);
    SetSelLength(b1 - b0);
}

// A masked caret selects the character it will overwrite; at or past the last position the
// selection collapses at the end. Negative positions become 0.
void TCustomMaskEdit::SetCursor(int pos) {
    if (!IsMasked()) {
        SetSel(pos, pos);
        return;
    }
    int start = std::max(pos, 0);
    int stop = start + 1;
    if (start >= maxChars_) start = stop = maxChars_;
    SetSel(start, stop);
}

// Restores the one-character selection after the base edit may have collapsed it.
void TCustomMaskEdit::CheckCursor() {
    if (!IsMasked()) return;
    int start = 0, stop = 0;
    GetSel(start, stop);
    if (start == stop) SetCursor(start);
}

// Stops at maxChars_, so a trailing literal is never skipped past the end.
int TCustomMaskEdit::GetNextEditChar(int offset) const {
    while (offset < maxChars_ && IsLiteralChar(mask_, offset)) ++offset;
    return offset;
}

// When only literals lie before the offset, the search goes forward instead.
int TCustomMaskEdit::GetPriorEditChar(int offset) const {
    while (offset >= 0 && IsLiteralChar(mask_, offset)) --offset;
    if (offset < 0) offset = GetNextEditChar(offset);
    return offset;
}

// GetNextEditChar can end on a literal only at maxChars_; the caret then stays at pos.
void TCustomMaskEdit::CursorInc(int pos, int incr) {
    int nu = GetNextEditChar(pos + incr);
    if (IsLiteralChar(mask_, nu)) nu = pos;
    SetCursor(nu);
}

void TCustomMaskEdit::CursorDec(int pos) { SetCursor(GetPriorEditChar(pos - 1)); }

// ---- Typing ------------------------------------------------------------------------------------

void TCustomMaskEdit::WriteTyped(const std::u32string& text) {
    TCustomEdit::SetText(CodePointsToUtf8(text));
    modified_ = true;
}

void TCustomMaskEdit::InsertChar(char c) {
    // Unmasked typing: a plain edit's, remembered as a change of the user.
    TCustomEdit::InsertChar(c);
    if (!ReadOnly()) modified_ = true;
}

// A decoded sequence longer than one byte goes straight to CharKey. A single byte gets the form's
// key preview and this control's KeyPress first, and reaches CharKey only if neither consumes it.
void TCustomMaskEdit::TypeText(const std::string& text) {
    if (!IsMasked()) {
        TCustomEdit::TypeText(text);
        return;
    }
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i;
        char32_t cp;
        if (rtl::DecodeUtf8At(text, next, cp) && next - i > 1) {
            CharKey(cp);
            i = next;
            continue;
        }
        // One byte, ASCII or one that starts no character: a key press first.
        char ch = text[i++];
        TCustomForm* form = GetParentForm(this);
        const bool consumed = (form && form->KeyPreview() && form->KeyPress(ch)) || KeyPress(ch);
        if (!consumed) CharKey(static_cast<unsigned char>(ch));
    }
}

void TCustomMaskEdit::CharKey(char32_t c) {
    // Escape takes back the user's change; backspace blanks the previous position; other control
    // characters are ignored.
    if (c == 0x1B) {
        Reset();
        return;
    }
    if (!EditCanModify() || ReadOnly()) return;
    if (c == U'\b') {
        DeleteKeys(VK_BACK);
        return;
    }
    if (c < 0x20) return;
    const bool emptied = GetEditText().empty() && maxChars_ > 0;
    if (emptied) {
        // An emptied edit takes up its blank layout with the first character typed, written
        // together with the character as one change.
        const std::u32string blank = maskSave_ ? PadInputLiterals(mask_, U"", maskBlank_) : DoFormatText(mask_, U"", maskBlank_);
        // The layout is written straight into text_, so it does not count as a change; if the
        // character is refused the edit is emptied again.
        text_ = CodePointsToUtf8(blank);
        SetCursor(GetNextEditChar(0));
    }
    if (!TypeChar(c) && emptied) {
        text_.clear();
        SetSel(0, 0);
    }
}

// A selection of several characters is blanked first and the caret set on the first editable
// position in it. The typed character, possibly replaced by InputChar, then replaces the selected
// character.
bool TCustomMaskEdit::TypeChar(char32_t c) {
    int start = 0, stop = 0;
    GetSel(start, stop);
    if (stop - start > 1) {
        DeleteKeys(VK_DELETE);
        SetCursor(GetNextEditChar(start));
        GetSel(start, stop);
    }
    char32_t ch = c;
    if (!InputChar(ch, start)) return false;
    std::u32string t = Edit32();
    start = std::min(start, Len(t));
    stop = std::clamp(stop, start, Len(t));
    // The edit holds at most the mask's positions: a character that would make it longer stays out.
    if (stop == start && Len(t) >= maxChars_) return false;
    t = t.substr(0, static_cast<size_t>(start)) + ch + t.substr(static_cast<size_t>(stop));
    WriteTyped(t);
    CursorInc(start + 1, 0);
    return true;
}

// Rejects offsets past the mask's positions. When a mask position refuses the character and it
// equals the next literal, the caret jumps behind that literal: with "99/99" and '/' as date
// separator, typing '/' at 0 moves the caret to 3.
bool TCustomMaskEdit::InputChar(char32_t& c, int offset) {
    const int mo = OffsetToMaskOffset(mask_, offset);
    if (mo < 0) return false;
    const MaskCharType t = CharType(mask_, mo);
    const char32_t typed = c;
    if (DoInputChar(c, mo)) return true;
    if (IsMaskType(t)) {
        // Typing the next literal moves behind it.
        const int lit = FindLiteralChar(mo, typed);
        if (lit > 0) SetCursor(MaskOffsetToOffset(mask_, lit));
    }
    return false;
}

// At a literal position the typed character is replaced by the literal. '0' and '9' take digits;
// '#' also takes space, '+' and '-'; 'C'/'c' take anything; 'L'/'l' take letters; 'A'/'a' letters
// or other alphanumerics. Letters are cased by the directives before the position.
bool TCustomMaskEdit::DoInputChar(char32_t& c, int maskOffset) const {
    const MaskCharType t = CharType(mask_, maskOffset);
    if (IsLiteralType(t)) {
        c = IntlLiteralToChar(At(mask_, maskOffset));
        return true;
    }
    const unsigned dir = CurrentDirectives(mask_, maskOffset);
    auto cased = [&](char32_t x) {
        if (dir & mdUpperCase) return static_cast<char32_t>(u_toupper(static_cast<UChar32>(x)));
        if (dir & mdLowerCase) return static_cast<char32_t>(u_tolower(static_cast<UChar32>(x)));
        return x;
    };
    const bool alpha = u_isalpha(static_cast<UChar32>(c));
    switch (At(mask_, maskOffset)) {
        case U'0':
        case U'9': return c >= U'0' && c <= U'9';
        case U'#': return (c >= U'0' && c <= U'9') || c == U' ' || c == U'+' || c == U'-';
        case U'C':
        case U'c':
            if (alpha) c = cased(c);
            return true;
        case U'L':
        case U'l':
        case U'A':
        case U'a': {
            const char32_t m = At(mask_, maskOffset);
            if (!alpha) return (m == U'A' || m == U'a') && u_isalnum(static_cast<UChar32>(c));
            c = cased(c);
            return true;
        }
        default: return true;
    }
}

// Only the first literal after maskOffset is compared; a different character there gives -1.
int TCustomMaskEdit::FindLiteralChar(int maskOffset, char32_t c) const {
    while (maskOffset < Len(mask_)) {
        ++maskOffset;
        const MaskCharType t = CharType(mask_, maskOffset);
        if (IsLiteralType(t)) {
            return IntlLiteralToChar(At(mask_, maskOffset)) == c ? maskOffset : -1;
        }
    }
    return -1;
}

// Backspace with at most one character selected first moves the caret to the previous editable
// position and stops if it cannot move. Selected non-literal positions then become blanks, so the
// text keeps its length.
void TCustomMaskEdit::DeleteKeys(uint16_t key) {
    if (ReadOnly()) return;
    int start = 0, stop = 0;
    GetSel(start, stop);
    if (stop - start <= 1 && key == VK_BACK) {
        const int was = start;
        CursorDec(start);
        GetSel(start, stop);
        if (start == was) return;
    }
    if (stop - start < 1) return;
    std::u32string t = Edit32();
    for (int i = start; i < stop && i < Len(t); ++i) {
        if (!IsLiteralChar(mask_, i)) t[static_cast<size_t>(i)] = maskBlank_;
    }
    WriteTyped(t);
    // After blanking one character the caret stays on it; after a longer selection it moves to the
    // first editable position.
    SetCursor(stop - start != 1 ? GetNextEditChar(start) : start);
}

// Shift and Ctrl combinations are left to the base edit. Right with a collapsed selection (the
// caret at the end) only re-selects; otherwise the caret moves to the next editable position after
// the current one.
void TCustomMaskEdit::ArrowKeys(uint16_t key, TShiftState shift) {
    if (shift & (ssCtrl | ssShift)) return;
    int start = 0, stop = 0;
    GetSel(start, stop);
    if (key == VK_LEFT) {
        CursorDec(start);
    } else if (stop == start) {
        SetCursor(start);
    } else {
        CursorInc(start, 1);
    }
}

// The base edit sees each key first. For a masked edit, handled keys are set to 0 so later
// handlers ignore them; up and down are swallowed.
bool TCustomMaskEdit::KeyDown(uint16_t& key, TShiftState shift) {
    if (TCustomEdit::KeyDown(key, shift)) return true;
    if (!IsMasked() || key == 0 || (shift & ssAlt)) return false;
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
            ArrowKeys(key, shift);
            if (shift & (ssShift | ssCtrl)) return false;
            key = 0;
            return true;
        case VK_UP:
        case VK_DOWN: key = 0; return true;
        case kVkHome:
        case kVkEnd:
            SetCursor(key == kVkHome ? GetNextEditChar(0) : maxChars_);
            key = 0;
            return true;
        case VK_DELETE:
        case VK_BACK:
            // Shift+Delete falls through to the base handling.
            if (key == VK_DELETE && (shift & ssShift)) break;
            if (EditCanModify()) DeleteKeys(key);
            key = 0;
            return true;
        case VK_ESCAPE:
            // A changed edit keeps Escape for itself (the form's cancel button does not get it)
            // and takes the change back.
            if (!modified_) break;
            // key is left unchanged here.
            Reset();
            return true;
        default: break;
    }
    CheckCursor();
    return false;
}

// Enter is handled fully here: the base sees it only on a first entry, and the cursor is reset
// either way.
void TCustomMaskEdit::WndProc(TMessage& m) {
    if (IsMasked() && !(ComponentState() & rtl::csDesigning)) {
        if (m.Msg == CM_ENTER) {
            if (!reEnter_) {
                oldValue_ = GetEditText();
                TCustomEdit::WndProc(m);
            }
            reEnter_ = false;
            CheckCursor();
            return;
        }
        if (m.Msg == CM_EXIT) {
            // A text that does not fit keeps the focus; the exit event does not run.
            ValidateEdit();
            CheckCursor();
        }
    }
    TCustomEdit::WndProc(m);
}

const rtl::ClassInfo& TMaskEdit::StaticClassInfo() {
    // Adds no properties of its own to TCustomMaskEdit's.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TMaskEdit>("TMaskEdit", &TCustomMaskEdit::StaticClassInfo()).Build();
    return info;
}

}  // namespace ui
