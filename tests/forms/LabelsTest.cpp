// The texts that the windows show the user: buttons, access keys and the filters' labels.
#include "FormsFixture.h"
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <map>

namespace {
class LabelsTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() { return FormRevivEvazirirMain; }
};

// The letter after the single ampersand of a caption, upper case; 0 when it has none.
QChar AccessKey(const QString& caption) {
    // For example, "Fro&m date:" gives M, while "A&&B" skips the doubled ampersand and gives 0. A
    // trailing ampersand also gives 0, because the loop stops one character short of the end.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return QChar();
}

TEST_F(LabelsTest, EveryOkButtonIsSpelledAlike) {
    Start();
    int okButtons = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!button) continue;
        // Ampersands are removed only to find OK buttons in any spelling. The expectation then
        // checks the raw text, so "&Ok" or "O&K" fails.
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        if (text.compare(QLatin1String("OK"), Qt::CaseInsensitive) != 0) continue;
        ++okButtons;
        EXPECT_EQ(button->text().toStdString(), "OK") << button->window()->windowTitle().toStdString();
    }
    // This counts across all the windows that Start created.
    EXPECT_GE(okButtons, 3) << "the entry dialog and both list editors";
}

TEST_F(LabelsTest, AccessKeysAreUniqueInEachMenuAndAmongTheWindowsLabels) {
    Start();
    EXPECT_EQ(Main()->ShowDataFolder1->text().toStdString(), "&Show data folder");
    // Each menu's items, and the menu bar with the filter labels, which Alt reaches in the same window.
    std::vector<std::pair<std::string, QStringList>> groups;
    QStringList window;
    // Menu bar captions go into the window group, because Alt reaches them together with the
    // filter labels. Each menu's items, separators left out, form a group of their own.
    for (QAction* menu : Main()->MainMenu1->actions()) {
        window << menu->text();
        QStringList items;
        for (QAction* a : menu->menu()->actions())
            if (!a->isSeparator()) items << a->text();
        groups.push_back({menu->text().toStdString(), items});
    }
    // Only labels that have a buddy take part, since only their access keys move the focus.
    for (QLabel* label : Main()->GroupBox1->findChildren<QLabel*>())
        if (label->buddy()) window << label->text();
    groups.push_back({"window", window});
    for (const auto& [name, captions] : groups) {
        // On a repeated key, emplace fails and `it` points at the caption that took the key first,
        // which is named in the message.
        std::map<QChar, QString> seen;
        for (const QString& caption : captions) {
            const QChar key = AccessKey(caption);
            if (key.isNull()) continue;
            const auto [it, fresh] = seen.emplace(key, caption);
            EXPECT_TRUE(fresh) << name << ": " << caption.toStdString() << " and " << it->second.toStdString();
        }
    }
    // Every File menu item other than a separator must have an access key.
    const std::map<QString, QChar> fileKeys = [&] {
        std::map<QString, QChar> keys;
        for (QAction* a : Main()->File1->actions())
            if (!a->isSeparator()) keys[a->text()] = AccessKey(a->text());
        return keys;
    }();
    for (const auto& [caption, key] : fileKeys)
        EXPECT_FALSE(key.isNull()) << caption.toStdString();
}

TEST_F(LabelsTest, FilterLabelsCarryAccessKeysThatReachTheirCheckBoxes) {
    Start();
    Main()->show();
    Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    struct Case {
        TLabel* label;
        const char* caption;
        TCheckBox* check;
        Qt::Key key;
    };
    const Case cases[] = {
        {Main()->Label1, "&Tournament type:", Main()->CheckTourneyTypeFilter, Qt::Key_T},
        {Main()->Label5, "&Buy-in:", Main()->CheckBuyInFilter, Qt::Key_B},
        {Main()->Label2, "Fro&m date:", Main()->CheckFromDateFilter, Qt::Key_M},
        {Main()->Label3, "To &date:", Main()->CheckToDateFilter, Qt::Key_D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.label->Caption(), c.caption);
        EXPECT_EQ(c.label->buddy(), c.check);
        // The focus goes back to the grid before each key press. This shows that Alt+key moved the
        // focus, rather than the check box already having it.
        Main()->StringGrid1->setFocus();
        QTest::keyClick(Main()->StringGrid1, c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.check);
    }
}
} // namespace
