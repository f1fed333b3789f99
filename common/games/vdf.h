#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace vorbix::games {

// One pair of Valve's text KeyValues ("VDF"): a key with either a text value or a block
// of further pairs, kept in file order with the key's letter case as written.
struct VdfNode {
    QString key;
    QString value; // a text value; empty for a block
    QList<VdfNode> children;
    bool block = false;

    // The first pair of this block with that key in any letter case, as Steam looks
    // keys up; null when there is none.
    const VdfNode *find(QStringView name) const;
    // The text value of that pair; empty when it is missing or a block.
    QString text(QStringView name) const;

    bool operator==(const VdfNode &) const = default;
};

inline constexpr qsizetype MaxVdfBytes = 4 * 1024 * 1024;
inline constexpr int MaxVdfDepth = 32;

// The whole text as a block (key empty) of its top-level pairs. Anything malformed,
// cut short, not UTF-8, over MaxVdfBytes or nested deeper than MaxVdfDepth gives
// nothing, never a part. "#include" and "#base" pairs and [conditions] are skipped.
std::optional<VdfNode> parseVdf(QByteArrayView text);

// The same for a regular file of at most MaxVdfBytes; nothing for anything else
// (missing, unreadable, a folder, a pipe).
std::optional<VdfNode> readVdfFile(const QString &path);

} // namespace vorbix::games
