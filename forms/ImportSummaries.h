#pragma once
// File > "Import tournament summaries...": the files, folders and archives to read, the player's
// screen names for the sites whose files can lack them, and one type for every entry if the player
// wants it; then the summary of what the import will do, with Import and Cancel. Also the list of
// watched summary folders.
#include "platform/ui/Controls.h"
#include "records/SummarySettings.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SummaryImport;

// The summary sections of the settings file, as they stand while the program runs: read at the
// start, written at close with the other settings.
SummarySettings& CurrentSummarySettings();

class TFormImportSummaries : public QDialog {
    Q_OBJECT
  public:
    explicit TFormImportSummaries(QWidget* parent);

    // The paths chosen so far (UTF-8), in the order they were added.
    std::vector<std::string> Sources() const;
    void AddSource(const QString& path);
    // The names as the fields hold them; the other sites' as they were.
    SummaryPlayers Players() const;
    // The type for every entry, or an empty text when each keeps its own.
    AnsiString TypeForAll() const;

    QListWidget* ListSources;
    QPushButton *ButtonAdd, *ButtonRemove;
    QLineEdit *EditPokerStars, *EditWpn, *EditUnibet, *EditBetfair;
    QCheckBox* CheckOneType;
    TComboBox* ComboType;
    QPushButton* ButtonCheck;

  private:
    void AddClick();
    void UpdateButtons();
};

// File > "Watch summary folders...": the folders whose new summaries are imported by themselves.
class TFormWatchFolders : public QDialog {
    Q_OBJECT
  public:
    explicit TFormWatchFolders(const std::vector<std::string>& folders, QWidget* parent);
    std::vector<std::string> Folders() const;
    // Raises Exception for the data folder.
    void AddFolder(const QString& path);

    QListWidget* ListFolders;
    QPushButton *ButtonAdd, *ButtonRemove;

  private:
    void AddClick();
};
