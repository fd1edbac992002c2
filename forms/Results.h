#pragma once
// The results window: the view's entries as a graph of the cumulative net, a breakdown by group and
// how sure the ROI is, each currency apart. It follows the main window's view while it is open.
#include "analysis/Results.h"
#include "platform/core/IniFile.h"
#include <QWidget>

class QChart;
class QChartView;
class QStackedWidget;
class QComboBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QTableWidget;
class QTabWidget;
class QVBoxLayout;
class TFormRevivEvazirirMain;

class TFormResults : public QWidget {
    Q_OBJECT
  public:
    explicit TFormResults(TFormRevivEvazirirMain* main);
    ~TFormResults() override;

    QTabWidget* Tabs;
    // Each tab's page, or in its place "No tournaments in the view." while the view is empty.
    QStackedWidget* Pages[3];
    QLabel* LabelsEmpty[3];
    // Graph
    QComboBox* ComboCurrency;
    QComboBox* ComboAxis; // "Tournaments" or "Date"
    QPushButton* ButtonSaveImage;
    QChartView* ChartView;
    QLabel* LabelDownswing;
    QLabel* LabelGraphNote;
    // Breakdown
    QComboBox* ComboGroupBy;
    QTableWidget* TableBreakdown;
    QTableWidget* TableTotals; // the Total rows, kept in sight under the groups
    QLabel* LabelBreakdownNote;
    // Confidence
    QWidget* ConfidencePage;
    QVBoxLayout* ConfidenceBlocks;

    // Everything again from the main window's view.
    void Recompute();
    // What each tab's Ctrl+C does.
    void CopyShownTab();
    void SaveImage(const QString& fileName);
    // The chosen currency's line (or every currency's), its axes and its downswing, drawn again.
    void ShowGraph();
    // The chart as it stands, under its title, the filters in words and a summary line: what
    // Save image and Ctrl+C give.
    QImage GraphImage() const;
    // The chart alone.
    QImage ChartImage() const;
    // The index of "All currencies" in the currency chooser.
    int AllCurrenciesIndex() const;
    // Sets the main window's filters to the breakdown row shown at `tableRow`, where they can
    // express its group. Returns false where they cannot (a weekday).
    bool FilterToRow(int tableRow);
    // Makes the entry of the graph's point nearest `x` on a line the main window's current row.
    void GoToPoint(int line, const QPointF& point);
    // The rows as the table shows them now.
    const std::vector<BreakdownRow>& ShownBreakdown() const { return shownRows_; }
    const Results& Figures() const { return results_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* BuildGraph();
    QWidget* BuildBreakdown();
    QWidget* BuildConfidence();
    void DrawLine();
    void ShowBreakdown();
    void FillBreakdownTable();
    void ShowConfidence();
    void SortBy(int column);
    void HoverLine(int line, const QPointF& point, bool state);
    int PointAt(const CumulativeSeries& series, const QPointF& point) const;
    QLineSeries* LineOf(int line);
    // The series drawn: one, or every currency's for "All currencies".
    std::vector<const CumulativeSeries*> ShownSeries() const;
    const CumulativeSeries* ChosenSeries() const;
    void ShowEmpty(bool empty);
    bool ByDate() const;
    Grouping ChosenGrouping() const;

    TFormRevivEvazirirMain* main_;
    QChart* chart_;
    QLineSeries* line_;                    // the first line
    std::vector<QLineSeries*> moreLines_;  // the others, for "All currencies"
    QScatterSeries* downswing_;
    Results results_;
    bool converted_ = false; // in the one currency the main window shows
    std::vector<BreakdownRow> shownRows_;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    int drawnColumns_ = 0;
};

// Opens the window over the main window, or raises it when it is open.
void ShowResults(TFormRevivEvazirirMain* main);
// The window once it has been opened, or nullptr.
TFormResults* ResultsWindow();

// The window's place, size, tab and grouping, read at the start and written at the close.
void ReadResultsWindowSettings(const TIniFile& ini);
void WriteResultsWindowSettings(TIniFile& ini);
