// The statistics panel at the smallest window: every label whole, with the widest figures it shows.
#include "FormsFixture.h"
#include <QApplication>
#include <QGroupBox>
#include <QLayout>

namespace {
class StatisticsPanelTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() const { return FormRevivEvazirirMain; }

    // The labels of the filters and the statistics that do not show their whole text in the window.
    std::vector<std::string> ClippedLabels() const {
        Main()->centralWidget()->layout()->activate();
        QApplication::processEvents();
        std::vector<std::string> clipped;
        const QRect window = Main()->rect();
        for (TLabel* label : Main()->Panel1->findChildren<TLabel*>()) {
            const QRect shown(label->mapTo(Main(), QPoint(0, 0)), label->size());
            if (label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height() ||
                !window.contains(shown))
                clipped.push_back(label->Caption() + " (" + std::to_string(label->width()) + " of " +
                                  std::to_string(label->sizeHint().width()) + " wide)");
        }
        return clipped;
    }
};

TEST_F(StatisticsPanelTest, NineDigitTotalsShowWholeAtTheMinimumSize) {
    Start();
    TFormRevivEvazirirMain* m = Main();
    for (TLabel* money : {m->LabelBuyIns, m->LabelTotalGains, m->LabelNetGains, m->LabelHourly})
        money->SetCaption("($ 999999999.99)");
    m->LabelITM->SetCaption("100.0% ITM");
    m->LabelROI->SetCaption("- 99999.9% ROI");
    m->LabelGames->SetCaption("999999");
    m->LabelHours->SetCaption("9999999.9 h");
    m->LabelITMFromBubble->SetCaption("100.0%");
    for (int place = 1; place <= 9; ++place)
        m->PlaceLabel(place)->SetCaption("999999");

    EXPECT_EQ(ClippedLabels(), std::vector<std::string>{});
    // A window manager's frame takes some of the 640 x 480: the panel leaves room for one.
    const int frameRoom = 12;
    EXPECT_LE(m->Panel1->minimumSizeHint().width(), 640 - frameRoom);
}

TEST_F(StatisticsPanelTest, EveryFigureExplainsItselfWithoutChangingItsText) {
    Start();
    TFormRevivEvazirirMain* m = Main();
    std::vector<std::string> silent;
    for (TLabel* label : m->GroupBox2->findChildren<TLabel*>())
        if (label->toolTip().isEmpty()) silent.push_back(label->Caption());
    EXPECT_EQ(silent, std::vector<std::string>{});
    EXPECT_EQ(m->Label14->Caption(), "ITM from Bubble:");
    EXPECT_EQ(m->LabelITMFromBubble->toolTip(), m->Label14->toolTip());
    EXPECT_TRUE(m->Label14->toolTip().contains(QStringLiteral("1st + 2nd + 3rd + 4th")));
}
} // namespace
