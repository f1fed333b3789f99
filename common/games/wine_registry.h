#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorbix::games {

// A value as Windows holds it: its type (REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3,
// REG_DWORD = 4, REG_MULTI_SZ = 7, ...) and its bytes, strings in UTF-16LE with their
// terminating zero.
struct RegistryValue {
    quint32 type = 0;
    QByteArray data;

    bool operator==(const RegistryValue &) const = default;
};

// The keys of one of Wine's text registry files (system.reg, user.reg), as
// docs/wine-registry.md describes them. Key and value names match without regard to
// case, as on Windows.
class WineRegistry {
public:
    // Larger files are refused: a fresh 64-bit prefix writes about 2 MB.
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

    // Keeps only the keys at or below one of keptBranches (paths relative to the file's
    // root with single backslashes, "Software\\Activision"); all keys when it is empty.
    // A missing, refused or foreign file gives no keys; a malformed line is skipped.
    static WineRegistry read(const QString &file, const QStringList &keptBranches = {});
    static WineRegistry parse(const QByteArray &content, const QStringList &keptBranches = {});

    bool isEmpty() const { return below_.isEmpty(); }
    bool hasKey(const QString &key) const;
    // The names of the keys right below key, as written, in the order of the file.
    QStringList subkeys(const QString &key) const;
    // name empty: the key's default value ("@").
    std::optional<RegistryValue> value(const QString &key, const QString &name) const;
    // A REG_SZ or REG_EXPAND_SZ value up to its first zero.
    std::optional<QString> text(const QString &key, const QString &name) const;
    std::optional<quint32> dword(const QString &key, const QString &name) const;
    std::optional<QStringList> texts(const QString &key, const QString &name) const;

private:
    // A key written in the file, or one that only the keys below it name.
    struct Key {
        QString name;             // its last part, as first written
        QList<qsizetype> subkeys; // into keys_, in the order of the file
    };
    // A subkey or a value by its key (into keys_) and its case-folded name.
    struct Named {
        qsizetype key;
        QString name;

        bool operator==(const Named &) const = default;
        friend size_t qHash(const Named &named, size_t seed = 0) {
            return qHashMulti(seed, named.key, named.name);
        }
    };
    std::optional<qsizetype> find(const QString &key) const;
    qsizetype keyFor(const QString &name);

    // One table for all subkeys and one for all values: a table per key would cost
    // kilobytes for each of the thousands of keys with a value or two.
    QList<Key> keys_{Key{}};        // the first is the file's root, above every key
    QHash<Named, qsizetype> below_; // -> keys_
    QHash<Named, RegistryValue> values_;
};

} // namespace vorbix::games
