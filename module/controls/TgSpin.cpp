#include "module/controls/TgSpin.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

using namespace ui;

const rtl::ClassInfo& TTgSpinEdit::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTgSpinEdit>("TTgSpinEdit", &TSpinEdit::StaticClassInfo()).Build();
    return info;
}

void TTgSpinEdit::Change() {
    // Setting the text here runs this again for the shortened text.
    for (const char sign : {'+', '-'}) {
        const std::string t = Text();
        // A sign after the first character: the last character goes, however many bytes it takes.
        if (t.size() > 1 && t.find(sign, 1) != std::string::npos) SetText(t.substr(0, rtl::Utf8PriorCharStart(t, t.size())));
    }
    if (!rtl::Trim(Text()).empty()) TSpinEdit::Change();
}
