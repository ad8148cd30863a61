/*
 * Encodes and decodes stored database passwords as rotated hex text, and writes this module's own
 * dated alert log. EncodeSQLSa and DecodeSQLSa are inverses: byte i is rotated right by (i + 1)
 * mod 8 bits and written as two lowercase hex digits, and decoding rotates left by the same
 * amount. A decoding failure goes to ReportException, which writes a framed report through
 * WriteKestrelLog. WriteKestrelLog uses GetKestrelLogFolder and the shared WriteLogLine, and each
 * of these catches its own exceptions, so reporting never throws to its caller.
 */
#include "module/lib/KestrelGeneratorU.h"

#include <cstdint>

#include "module/lib/LibStrs.h"
#include "platform/os/Clock.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Variants.h"

namespace {

// n is reduced mod 8, so rotating by 8 is rotating by 0. Example: RotateRight(0x41, 1) is 0xA0.
uint8_t RotateRight(uint8_t v, unsigned n) {
    n %= 8;
    return n == 0 ? v : static_cast<uint8_t>((v >> n) | (v << (8 - n)));
}

// The inverse of RotateRight for the same n: RotateLeft(0xA0, 1) gives 0x41 back.
uint8_t RotateLeft(uint8_t v, unsigned n) {
    n %= 8;
    return n == 0 ? v : static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}

// Gives the value of one hex digit in either case, or -1 for any other character; DecodeSQLSa
// turns -1 into a conversion error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string EncodeSQLSa(std::string_view password) {
    // An empty password is stored as the encoded marker, so the stored text is never empty;
    // DecodeSQLSa maps the marker back to empty text.
    if (password.empty()) password = kEmptyPasswordMarker;
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(password.size() * 2);
    for (size_t i = 0; i < password.size(); ++i) {
        // Example: "A" (0x41) at i = 0 rotates right by 1 to 0xA0 and is written "a0"; a byte at i
        // = 7 rotates by 0 and keeps its value.
        const uint8_t b = RotateRight(static_cast<uint8_t>(password[i]), static_cast<unsigned>((i + 1) % 8));
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 0x0F]);
    }
    return out;
}

std::string DecodeSQLSa(std::string_view stored) {
    std::string out;
    try {
        // Digits are read two at a time, and an odd trailing character is dropped. The pair index
        // plus one is the position, matching the encoder's i + 1.
        for (size_t i = 0; i + 1 < stored.size(); i += 2) {
            const int hi = HexDigit(stored[i]);
            const int lo = HexDigit(stored[i + 1]);
            if (hi < 0 || lo < 0) {
                throw rtl::EConvertError("'$" + std::string(stored.substr(i, 2)) + "' is not a valid integer value");
            }
            const unsigned position = static_cast<unsigned>(i / 2 + 1);
            // Example: "a0" is 160 at position 1; rotating left by 1 restores 0x41, "A".
            out.push_back(static_cast<char>(RotateLeft(static_cast<uint8_t>(hi * 16 + lo), position % 8)));
        }
    } catch (const std::exception& e) {
        ReportException(&e, EncodeSQLSa("DecodeSQLSa"), "解析 Sa 时发生错误!");
        // A bad digit anywhere discards what was already decoded and returns the error marker,
        // never a partial password.
        return std::string(kPasswordError);
    }
    if (out == kEmptyPasswordMarker) return {};
    return out;
}

// Picks the launcher folder from the registry, else the temp folder if it is at most 255
// characters, else "/tmp"; any exception also gives "/tmp".
std::string GetKestrelLogFolder() {
    try {
        std::string folder = GetLauncherFolder();
        if (folder.empty()) {
            folder = GetTempFolder();
            if (folder.size() > 255) folder.clear();  // the system reads at most 255 characters
        }
        return folder.empty() ? std::string("/tmp") : folder;
    } catch (const std::exception&) {
        return "/tmp";
    }
}

bool WriteKestrelLog(std::string_view text) {
    try {
        const rtl::TDateTime now = os::Now();
        const rtl::FormatSettingsT& fs = rtl::FormatSettings();
        const std::string stamp = rtl::FormatDateTime(fs.ShortDateFormat + " " + fs.LongTimeFormat, now);
        // There is one file per day, named by its date, and each line is stamped in the user's
        // short date and long time format.
        const std::string name = "Alert_KestrelGenerator_" + rtl::FormatDateTime("YYYYMMDD", now) + ".log";
        return WriteLogLine(GetKestrelLogFolder(), name, stamp, text);
    } catch (const std::exception&) {
        return false;
    }
}

// Writes a dashed header, then, when e is given, one line per error held in e and a count line,
// then the programmer message if it is not blank.
void ReportException(const std::exception* e, std::string_view location, std::string_view programmerMessage) {
    static constexpr std::string_view dashes = "----------------------------------";
    std::string head(dashes);
    if (!rtl::Trim(location).empty()) head.append(" on ").append(location).append(" ");
    head.append(dashes);
    WriteKestrelLog(head);
    if (e) {
        WriteKestrelLog("讯息信息:");
        // k counts the error lines written; a database engine error adds one per entry, so an
        // empty error list leaves the count at 0.
        int k = 0;
        try {
            if (const auto* db = dynamic_cast<const rtl::EDBEngineError*>(e)) {
                for (const auto& entry : db->Errors()) {
                    ++k;
                    WriteKestrelLog(rtl::Format("EDBEngineError Error %.2d: Code: %d, Message: %s", {k, entry.code, entry.message}));
                }
            } else if (const auto* os = dynamic_cast<const rtl::EOSError*>(e)) {
                ++k;
                WriteKestrelLog(rtl::Format("EWin32Error Error %.2d: Code: %d, Message: %s", {k, os->ErrorCode(), os->Message()}));
            } else if (const auto* io = dynamic_cast<const rtl::EInOutError*>(e)) {
                ++k;
                WriteKestrelLog(rtl::Format("EInOutError Error %.2d: Code: %d, Message: %s", {k, io->ErrorCode(), io->Message()}));
            } else {
                ++k;
                // The message is appended as it stands: a "%" in it is no format specifier.
                WriteKestrelLog(rtl::Format("Exception is %s\r\nMessage %.2d: ", {rtl::ExceptionClassName(*e), k}) + e->what());
            }
        } catch (const std::exception&) {
            // A report never fails its caller.
        }
        // This line is written even if formatting a line above threw, with k as far as it got.
        WriteKestrelLog(rtl::Format("ErrorMessage Count: %d", {k}));
    }
    if (!rtl::Trim(programmerMessage).empty()) WriteKestrelLog("Programer Message: " + std::string(programmerMessage));
}
