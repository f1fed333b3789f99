#pragma once

#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

// For its lifetime, keeps the machine's cores busy with one spinning process each, so a
// benchmark sees what a player gets beside a game or a build. The spinners go with it.
class BusyCores {
public:
    explicit BusyCores(int count = QThread::idealThreadCount()) {
        for (int i = 0; i < count; ++i) {
            auto spinner = std::make_unique<QProcess>();
            spinner->start(QStringLiteral("sh"),
                           {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (spinner->waitForStarted())
                spinners_.push_back(std::move(spinner));
        }
    }
    ~BusyCores() {
        for (const auto &spinner : spinners_) {
            spinner->kill();
            spinner->waitForFinished();
        }
    }
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

    int count() const { return static_cast<int>(spinners_.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> spinners_;
};
