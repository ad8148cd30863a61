// The message texts the module reads from its language files, by section (the form class whose
// file holds the text) and identifier (the element whose attribute "Msg" holds it), with the
// text shown when a file lacks it. The language check (kpa-langcheck) reads this list, so a key
// the code reads belongs here.
#pragma once

#include <vector>

struct TLangKey {
    const char* Section;
    const char* Ident;
    const char* Default;
};

// The mark after the program name in the caption of the popular edition.
inline constexpr TLangKey kLangPublicVer{"TfrmBaseGene", "sPublicVer", "-普及版"};
// The columns of the condition sets.
inline constexpr TLangKey kLangProjectName{"TfrmBaseGene", "sProjectName", "方案名称"};
inline constexpr TLangKey kLangCreateTime{"TfrmBaseGene", "sCreateTime", "创建时间"};

// Every key above, in this order.
const std::vector<TLangKey>& AllLangKeys();
