#pragma once
// File > "Import tournament summaries...": the files, folders and archives to read, the player's
// screen names per site, and one type for every entry if the player wants it; then the summary of
// what the import will do, with Import and Cancel. Also the list of watched summary folders.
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
    // The names as the fields hold them.
    SummaryPlayers Players() const;
    // The type for every entry, or an empty text when each keeps its own.
    AnsiString TypeForAll() const;

    QListWidget* ListSources;
    QPushButton *ButtonAddFiles, *ButtonAddFolder, *ButtonRemove;
    QLineEdit *EditGGPoker, *EditPokerStars, *EditWinamax, *EditWpn, *EditUnibet, *EditBetfair;
    QCheckBox* CheckOneType;
    TComboBox* ComboType;
    QPushButton* ButtonCheck;

  private:
    void AddFilesClick();
    void AddFolderClick();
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
