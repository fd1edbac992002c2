#include "app/Signals.h"
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {
constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};

// A handler may do next to nothing: it only hands the signal to the event loop through the pipe.
extern "C" void OnSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = saved;
}
class QuitFilter : public QObject {
  public:
    QuitFilter(std::function<void()> close, QObject* parent) : QObject(parent), close_(std::move(close)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit) close_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> close_;
};
} // namespace

void CloseOnSignals(std::function<void()> close) {
    auto pending = std::make_shared<std::function<void()>>(std::move(close));
    auto closeOnce = [pending] {
        if (!*pending) return;
        const std::function<void()> run = std::exchange(*pending, nullptr);
        run();
    };

    if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) pipeEnds[0] = pipeEnds[1] = -1;
    if (pipeEnds[0] >= 0) {
        auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [closeOnce] {
            unsigned char byte;
            while (read(pipeEnds[0], &byte, 1) == 1) {
            }
            // A second signal while the close runs, or hangs, ends the program at once.
            for (int signal : kSignals)
                std::signal(signal, SIG_DFL);
            closeOnce();
        });
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : kSignals)
            sigaction(signal, &action, nullptr);
    }

    // The session's end reaches the program as a Quit event (the session manager's "die"): the close
    // runs before the event loops end, asking nothing.
    qApp->installEventFilter(new QuitFilter(closeOnce, qApp));
}

void SaveOnSessionRequests(std::function<void()> save) {
#ifndef QT_NO_SESSIONMANAGER
    // The session manager waits while the settings are written. Closing here would leave the player
    // without the program when the logout is cancelled.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [save = std::move(save)](QSessionManager&) { save(); });
#else
    (void)save;
#endif
}
