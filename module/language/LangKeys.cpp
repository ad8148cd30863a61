/*
 * Builds the list of every message key once, on first call, and returns that same list each time.
 */
#include "module/language/LangKeys.h"

const std::vector<TLangKey>& AllLangKeys() {
    static const std::vector<TLangKey> keys{kLangPublicVer, kLangProjectName, kLangCreateTime};
    return keys;
}
