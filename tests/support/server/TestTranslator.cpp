// Stand-ins for the translator library, for the binding's tests: KpaTestTranslator.so has the two
// conversion entry points and none of the glossary's; KpaTestTranslatorOneWay.so (built with
// KPA_ONE_WAY) lacks "BIG5toGB".
//
// GBtoBIG5 answers the text three times over, longer than a first buffer of one and a half
// times the text. BIG5toGB answers the text as it is, except "grow" (a length one more than any
// buffer offered) and "fail" (the library's error -2).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#define KPA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int64_t Answer(const std::string& result, char* out, int64_t capacity) {
    const auto size = static_cast<int64_t>(result.size());
    if (out && size <= capacity) std::memcpy(out, result.data(), result.size());
    return size;
}

}  // namespace

KPA_EXPORT int64_t GBtoBIG5(const char* text, int64_t length, char* out, int64_t capacity) {
    const std::string once(text, static_cast<std::size_t>(length));
    return Answer(once + once + once, out, capacity);
}

#ifndef KPA_ONE_WAY
KPA_EXPORT int64_t BIG5toGB(const char* text, int64_t length, char* out, int64_t capacity) {
    const std::string_view t(text, static_cast<std::size_t>(length));
    if (t == "grow") return capacity + 1;
    if (t == "fail") return -2;
    return Answer(std::string(t), out, capacity);
}
#endif
