/*
 * Draws the tabs of a page control itself. An OnDrawTab handler takes over when one is assigned;
 * otherwise the active tab is filled in caption colours with a bold font, and the others are
 * filled in inactive-caption colours with normal weight.
 */
#include "module/controls/ExtPage.h"

using namespace ui;

const rtl::ClassInfo& TExtPageControl::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TExtPageControl>("TExtPageControl", &TPageControl::StaticClassInfo())
                                      .Bool("OwnerDraw", &TExtPageControl::OwnerDraw, &TExtPageControl::SetOwnerDraw, true)
                                      .Build();
    return info;
}

TExtPageControl::TExtPageControl(rtl::TComponent* owner) : TPageControl(owner) { SetOwnerDraw(true); }

void TExtPageControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
    if (OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
        return;
    }
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    TRect r = rect;
    if (active) {
        r.Left += 2;
        r.Top += 2;
        r.Right -= 2;
        r.Bottom -= 2;
        canvas->Font()->SetColor(clCaptionText);
        // Style is a bit set, so bold is added by shifting 1 by fsBold and leaving the other style
        // bits as they are.
        canvas->Font()->SetStyle(canvas->Font()->Style() | (1u << fsBold));
        canvas->Brush()->SetColor(clActiveCaption);
    } else {
        canvas->Font()->SetColor(clInactiveCaptionText);
        canvas->Font()->SetStyle(canvas->Font()->Style() & ~(1u << fsBold));
        canvas->Brush()->SetColor(clInactiveCaption);
    }
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas->FillRect(r);
    // The inactive tab is filled over its whole rectangle, but its caption sits 2 pixels lower
    // than the fill.
    if (!active) r.Top += 2;
    canvas->DrawText(TabCaption(tabIndex), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}
