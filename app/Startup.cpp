#include "app/Startup.h"
#include "app/DataFolder.h"
#include "app/Signals.h"
#include "forms/About.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/Backer.h"
#include "forms/Initialize.h"
#include "forms/PokerMain.h"
#include "platform/core/Exception.h"
#include "platform/core/Locale.h"
#include "platform/ui/Dialogs.h"
#include <QApplication>
#include <new>

namespace {
// The reference is set before the constructor runs: the constructors of the later windows look for
// the earlier ones, and the one-time initialisation waits until all that it fills exist.
template <class T, class... Args> void CreateForm(T*& reference, Args&&... args) {
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
        new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
}

template <class T> void DestroyForm(T*& reference) {
    delete reference;
    reference = nullptr;
}
} // namespace

void CreateForms() {
    CreateForm(FormRevivEvazirirMain);
    FormRevivEvazirirMain->show(); // designed visible: shown as soon as it is built
    CreateForm(Saver);
    CreateForm(FormAddGame);
    CreateForm(FormAbout, FormRevivEvazirirMain);
    CreateForm(FormAdder);
    CreateForm(FormAddCurrencyStrings);
}

void DestroyForms() {
    DestroyForm(FormAddCurrencyStrings);
    DestroyForm(FormAdder);
    DestroyForm(FormAbout);
    DestroyForm(FormAddGame);
    // The view shares the master table's records: it goes before them.
    DestroyForm(FormRevivEvazirirMain);
    DestroyForm(Saver);
    ResetInitializeOnce();
}

int RunKelvorn(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvorn"));
    SetUserLocale(SystemUserLocale());
    try {
        EnterDataFolder(ResolveDataFolder(QString()));
        CreateForms();
        CloseOnSignals([] { FormRevivEvazirirMain->CloseWithoutQuestions(); });
    } catch (const Exception& e) {
        ShowErrorBox(e.Message());
        DestroyForms();
        return 0;
    }
    QApplication::exec();
    DestroyForms();
    return 0;
}
