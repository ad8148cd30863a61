// The translator library: OpenCC's Taiwan-standard converters behind the suite's two conversion
// entry points, with the glossary of the suite's own terms applied first.
#include "host/outside/translator/Tglanguage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/outside/translator/Glossary.h"
#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"

namespace tglanguage {

namespace {

// Stands in the text handed to OpenCC for each piece it must not touch: a glossary term, a
// NUL, bytes that are no UTF-8, or the character itself. A noncharacter, kept for such
// internal use; no dictionary holds it, so no phrase is matched across it.
constexpr std::string_view kSentinel = "\xEF\xB7\x90";  // U+FDD0
constexpr char32_t kSentinelCp = 0xFDD0;

// An OpenCC converter and the characters its dictionaries hold in their keys. A character that
// stands in no key (ASCII, most punctuation) is left as it is and no phrase reaches across it,
// so a run of such characters may pass OpenCC by, as the pieces above do: the result is the
// same, and OpenCC spends on each character of a run as much as on a Chinese one.
class Engine {
public:
    explicit Engine(const char* config) {
        try {
            opencc::Config reader;
            converter_ = reader.NewFromFile(config);
        } catch (const std::exception&) {
            return;
        }
        try {
            keysKnown_ = ReadKeys();
        } catch (const std::exception&) {
            keysKnown_ = false;
        }
    }

    const opencc::Converter* Converter() const noexcept { return converter_.get(); }

    // False whenever it cannot be known, for characters beyond the first plane among them.
    bool OutsideEveryKey(char32_t cp) const noexcept {
        return keysKnown_ && cp < kPlane && (inKey_[cp / 64] & (std::uint64_t{1} << (cp % 64))) == 0;
    }

private:
    static constexpr char32_t kPlane = 0x10000;

    // The segmentation's dictionary and every dictionary of the conversion chain; false when one
    // of them cannot be read (another kind of segmentation), and then no character is left out.
    bool ReadKeys() {
        auto segmentation = std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter_->GetSegmentation());
        if (!segmentation || !AddKeys(segmentation->GetDict())) return false;
        for (const opencc::ConversionPtr& conversion : converter_->GetConversionChain()->GetConversions()) {
            if (!AddKeys(conversion->GetDict())) return false;
        }
        return true;
    }

    bool AddKeys(const opencc::DictPtr& dict) {
        if (!dict) return false;
        if (auto group = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
            for (const opencc::DictPtr& member : group->GetDicts()) {
                if (!AddKeys(member)) return false;
            }
            return true;
        }
        const opencc::LexiconPtr lexicon = dict->GetLexicon();
        if (!lexicon) return false;
        for (const auto& entry : *lexicon) {
            const std::string key = entry->Key();
            for (std::size_t i = 0; i < key.size();) {
                const Decoded c = DecodeUtf8(key, i);
                if (c.length == 0) return false;
                if (c.cp < kPlane) inKey_[c.cp / 64] |= std::uint64_t{1} << (c.cp % 64);
                i += c.length;
            }
        }
        return true;
    }

    std::shared_ptr<opencc::Converter> converter_;
    std::vector<std::uint64_t> inKey_ = std::vector<std::uint64_t>(kPlane / 64, 0);
    bool keysKnown_ = false;
};

// Built at the first conversion in its direction, once per process: the library stays loaded
// (linked with -z nodelete), since a converter takes tens of milliseconds to build.
const Engine& EngineFor(Direction d) {
    if (d == Direction::ToTraditional) {
        static const Engine s2tw("s2tw.json");
        return s2tw;
    }
    static const Engine tw2s("tw2s.json");
    return tw2s;
}

// ---- The glossary file ---------------------------------------------------------------------

// KPA_GLOSSARY when set; else "MultiLanguage/Glossary.txt" below the client's root folder
// (the registry's ClientPath, the folder of the language files); else none.
std::string GlossaryPath() {
    if (std::string env = os::GetEnv("KPA_GLOSSARY"); !env.empty()) return env;
    try {
        os::TRegistry reg;
        reg.RootKey = os::HKEY_LOCAL_MACHINE;
        if (!reg.OpenKeyReadOnly("Software\\TGK\\Steward")) return {};
        const std::string root = reg.ReadString("ClientPath");
        if (root.empty()) return {};
        return os::IncludeTrailingPathDelimiter(root) + "MultiLanguage/Glossary.txt";
    } catch (const std::exception&) {
        return {};
    }
}

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    mode_t mode = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_mode};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Written beside the file and renamed over it, so that a reader never sees half a file.
bool ReplaceFile(const std::string& path, std::string_view bytes, const FileStamp& old) {
    static std::atomic<unsigned> counter{0};
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    if (ok && old.exists) ok = fchmod(fd, old.mode & 07777) == 0;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// The glossary as its file is now: read again whenever the configured file or its stamp changes.
class GlossaryFile {
public:
    std::shared_ptr<const Glossary> Current() {
        const std::string path = GlossaryPath();
        const FileStamp stamp = StampOf(path);
        std::lock_guard lock(mutex_);
        if (path != path_ || !(stamp == stamp_)) {
            auto fresh = std::make_shared<Glossary>();
            if (stamp.exists) {
                try {
                    *fresh = Glossary::Parse(os::ReadFileBytes(path));
                } catch (const std::exception&) {
                    // Unreadable: the conversions go on without it.
                }
            }
            path_ = path;
            stamp_ = stamp;
            glossary_ = std::move(fresh);
        }
        return glossary_;
    }

    int64_t Save(std::string_view simplified, std::string_view traditional) {
        const std::string path = GlossaryPath();
        if (path.empty()) return TGL_NO_GLOSSARY;
        std::lock_guard lock(mutex_);
        // Edit the file as it is on disk, not as last read, so that no one's pair is lost.
        const FileStamp before = StampOf(path);
        auto edited = std::make_shared<Glossary>();
        if (before.exists) {
            try {
                *edited = Glossary::Parse(os::ReadFileBytes(path));
            } catch (const std::exception&) {
                return TGL_GLOSSARY_IO;  // never write over a file that could not be read
            }
        }
        if (!edited->Put(simplified, traditional)) return TGL_INVALID_ARGUMENT;
        if (!ReplaceFile(path, edited->Text(), before)) return TGL_GLOSSARY_IO;
        path_ = path;
        stamp_ = StampOf(path);
        glossary_ = std::move(edited);
        return 0;
    }

private:
    std::mutex mutex_;
    std::string path_;
    FileStamp stamp_;
    std::shared_ptr<const Glossary> glossary_ = std::make_shared<Glossary>();
};

GlossaryFile& TheGlossary() {
    static GlossaryFile file;
    return file;
}

// ---- Conversion ----------------------------------------------------------------------------

struct Converted {
    int64_t error = 0;
    std::string text;
};

Converted Convert(Direction d, std::string_view text) {
    if (text.empty()) return {};
    const Engine& engine = EngineFor(d);
    const opencc::Converter* converter = engine.Converter();
    if (!converter) return {TGL_NO_CONVERTER, {}};
    const std::shared_ptr<const Glossary> glossary = TheGlossary().Current();

    // The pieces OpenCC must not touch are taken out, each replaced by the sentinel, so that the
    // rest is converted in one call, as one text (phrases never reach across a piece).
    std::string prepared;
    prepared.reserve(text.size());
    std::vector<std::string_view> pieces;
    std::size_t runStart = 0;
    std::size_t i = 0;
    auto takeOut = [&](std::size_t length, std::string_view piece) {
        prepared.append(text, runStart, i - runStart);
        prepared.append(kSentinel);
        pieces.push_back(piece);
        i += length;
        runStart = i;
    };
    // A character OpenCC must see: not a piece of its own, and no glossary term starting there.
    enum class Kind { Piece, Term, Plain, Outside };
    Decoded c;
    Glossary::Match m;
    auto classify = [&](std::size_t at) {
        c = DecodeUtf8(text, at);
        if (c.length == 0 || c.cp == U'\0' || c.cp == kSentinelCp) return Kind::Piece;
        m = glossary->LongestAt(d, text, at, c.cp);
        if (m.length != 0) return Kind::Term;
        return engine.OutsideEveryKey(c.cp) ? Kind::Outside : Kind::Plain;
    };
    while (i < text.size()) {
        switch (classify(i)) {
            case Kind::Piece: {
                const std::size_t length = c.length == 0 ? 1 : c.length;
                takeOut(length, text.substr(i, length));
                break;
            }
            case Kind::Term: takeOut(m.length, *m.replacement); break;
            case Kind::Plain: i += c.length; break;
            case Kind::Outside: {
                // A run longer than the sentinel passes OpenCC by; a shorter one costs it less
                // than a piece does.
                std::size_t end = i + c.length;
                while (end < text.size() && classify(end) == Kind::Outside) end += c.length;
                if (end - i > kSentinel.size()) {
                    takeOut(end - i, text.substr(i, end - i));
                } else {
                    i = end;
                }
                break;
            }
        }
    }
    prepared.append(text, runStart, std::string_view::npos);

    std::string converted = converter->Convert(prepared);
    if (pieces.empty()) return {0, std::move(converted)};

    Converted result;
    result.text.reserve(converted.size() + converted.size() / 4);
    std::size_t next = 0;
    std::size_t from = 0;
    for (std::size_t at = converted.find(kSentinel); at != std::string::npos; at = converted.find(kSentinel, from)) {
        // OpenCC hands every sentinel back as it is; anything else would misplace the pieces.
        if (next == pieces.size()) return {TGL_FAILED, {}};
        result.text.append(converted, from, at - from);
        result.text.append(pieces[next++]);
        from = at + kSentinel.size();
    }
    if (next != pieces.size()) return {TGL_FAILED, {}};
    result.text.append(converted, from, std::string::npos);
    return result;
}

bool ValidIn(const char* text, int64_t length) { return length >= 0 && (text != nullptr || length == 0); }
bool ValidOut(const char* out, int64_t capacity) { return capacity >= 0 && (out != nullptr || capacity == 0); }

int64_t Answer(std::string_view result, char* out, int64_t capacity) {
    const auto size = static_cast<int64_t>(result.size());
    if (size <= capacity && size > 0) std::memcpy(out, result.data(), result.size());
    return size;
}

int64_t ConvertCall(Direction d, const char* text, int64_t length, char* out, int64_t capacity) {
    if (!ValidIn(text, length) || !ValidOut(out, capacity)) return TGL_INVALID_ARGUMENT;
    try {
        const Converted c = Convert(d, std::string_view(text, static_cast<std::size_t>(length)));
        if (c.error != 0) return c.error;
        return Answer(c.text, out, capacity);
    } catch (const std::exception&) {
        return TGL_FAILED;
    }
}

int64_t LookupCall(Direction d, const char* term, int64_t length, char* out, int64_t capacity) {
    if (!ValidIn(term, length) || !ValidOut(out, capacity)) return TGL_INVALID_ARGUMENT;
    try {
        const std::shared_ptr<const Glossary> glossary = TheGlossary().Current();
        const std::string* found = glossary->Find(d, std::string_view(term, static_cast<std::size_t>(length)));
        if (!found) return TGL_NOT_FOUND;
        return Answer(*found, out, capacity);
    } catch (const std::exception&) {
        return TGL_FAILED;
    }
}

}  // namespace

}  // namespace tglanguage

using tglanguage::Direction;

extern "C" {

int64_t GBtoBIG5(const char* text, int64_t length, char* out, int64_t capacity) {
    return tglanguage::ConvertCall(Direction::ToTraditional, text, length, out, capacity);
}

int64_t BIG5toGB(const char* text, int64_t length, char* out, int64_t capacity) {
    return tglanguage::ConvertCall(Direction::ToSimplified, text, length, out, capacity);
}

int64_t GetBIG5Data(const char* term, int64_t length, char* out, int64_t capacity) {
    return tglanguage::LookupCall(Direction::ToTraditional, term, length, out, capacity);
}

int64_t GetGBData(const char* term, int64_t length, char* out, int64_t capacity) {
    return tglanguage::LookupCall(Direction::ToSimplified, term, length, out, capacity);
}

int64_t SaveOrder(const char* simplified, int64_t simplifiedLength, const char* traditional,
                  int64_t traditionalLength) {
    if (!tglanguage::ValidIn(simplified, simplifiedLength) || !tglanguage::ValidIn(traditional, traditionalLength)) {
        return TGL_INVALID_ARGUMENT;
    }
    try {
        return tglanguage::TheGlossary().Save(
            std::string_view(simplified, static_cast<std::size_t>(simplifiedLength)),
            std::string_view(traditional, static_cast<std::size_t>(traditionalLength)));
    } catch (const std::exception&) {
        return TGL_FAILED;
    }
}

}  // extern "C"
