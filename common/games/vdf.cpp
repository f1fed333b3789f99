/*
 * Reads Valve's text KeyValues into a tree of VdfNode. The bytes are first decoded strictly, then
 * Tokens walks the text with a single cursor, and readPairs takes tokens from it, calling itself
 * for a nested block and going on just past that block's closing brace. A failure at any depth is
 * passed up as false and drops the whole tree, so no partial result gets out.
 */
#include "common/games/vdf.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vorbix::games {

namespace {

struct Token {
    enum class Kind { End, Text, Open, Close, Condition, Bad };
    Kind kind = Kind::End;
    QString text;
    bool quoted = false;
};

class Tokens {
public:
    explicit Tokens(QStringView text)
        : text_(text) {}

    Token next() {
        skipBlanksAndComments();
        if (at_ >= text_.size())
            return {};
        const QChar c = text_[at_];
        if (c == u'{' || c == u'}') {
            ++at_;
            return {c == u'{' ? Token::Kind::Open : Token::Kind::Close, {}, false};
        }
        if (c == u'"')
            return quoted();
        if (c == u'[')
            return condition();
        return unquoted();
    }

    // Reads a token and puts the cursor back, so the same token is read again by the next call.
    Token peek() {
        const qsizetype mark = at_;
        Token token = next();
        at_ = mark;
        return token;
    }

private:
    static bool isBlank(QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
    }

    bool commentStarts() const {
        return at_ + 1 < text_.size() && text_[at_] == u'/' && text_[at_ + 1] == u'/';
    }

    void skipBlanksAndComments() {
        while (at_ < text_.size()) {
            if (isBlank(text_[at_]))
                ++at_;
            else if (commentStarts())
                while (at_ < text_.size() && text_[at_] != u'\n')
                    ++at_;
            else
                return;
        }
    }

    // Steam writes \" \\ \n \t; any other backslash stays as written.
    static std::optional<QChar> escaped(QChar c) {
        if (c == u'n')
            return QChar(u'\n');
        if (c == u't')
            return QChar(u'\t');
        if (c == u'"' || c == u'\\')
            return c;
        return std::nullopt;
    }

    // Runs without a backslash are taken whole: manifests rarely hold one.
    Token quoted() {
        QString value;
        // from marks the start of the run not yet copied into value. It has to move past each
        // quote or backslash handled, or text would be copied twice.
        for (qsizetype from = ++at_; at_ < text_.size(); ++at_) {
            const QChar c = text_[at_];
            if (c != u'"' && c != u'\\')
                continue;
            value += text_.sliced(from, at_ - from);
            from = at_ + 1;
            if (c == u'"') {
                ++at_;
                return {Token::Kind::Text, value, true};
            }
            const std::optional<QChar> meant =
                at_ + 1 < text_.size() ? escaped(text_[at_ + 1]) : std::nullopt;
            if (meant) {
                value += *meant;
                // Steps over the escaped character too. In a\"b the value becomes a" and the scan
                // goes on at b, so the escaped quote does not end the string.
                from = ++at_ + 1;
            } else {
                from = at_; // the backslash stays as written
            }
        }
        // The text ended before a closing quote.
        return {Token::Kind::Bad, {}, false};
    }

    Token condition() {
        const qsizetype close = text_.indexOf(u']', at_);
        if (close < 0)
            return {Token::Kind::Bad, {}, false};
        const qsizetype start = at_;
        at_ = close + 1;
        return {Token::Kind::Condition, text_.sliced(start, at_ - start).toString(), false};
    }

    // next() calls this only at a character that passes the loop's tests, so at least one is
    // consumed and the reader always moves on.
    Token unquoted() {
        const qsizetype start = at_;
        while (at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != u'"' &&
               text_[at_] != u'{' && text_[at_] != u'}' && !commentStarts())
            ++at_;
        return {Token::Kind::Text, text_.sliced(start, at_ - start).toString(), false};
    }

    QStringView text_;
    qsizetype at_ = 0;
};

bool isDirective(const Token &key) {
    return !key.quoted && (key.text.compare(u"#include", Qt::CaseInsensitive) == 0 ||
                           key.text.compare(u"#base", Qt::CaseInsensitive) == 0);
}

// The pairs of one block up to its closing brace (or, at the top, to the end).
bool readPairs(Tokens &tokens, VdfNode &block, int depth) {
    const bool top = depth == 0;
    for (;;) {
        const Token key = tokens.next();
        // An end inside a block means the text was cut short, and a closing brace at the top has
        // no opening one: both refuse the text.
        if (key.kind == Token::Kind::End)
            return top;
        if (key.kind == Token::Kind::Close)
            return !top;
        if (key.kind != Token::Kind::Text)
            return false;
        VdfNode pair{key.text, {}, {}, false};
        // A condition may stand between a key and its value or block; one is skipped.
        Token value = tokens.next();
        if (value.kind == Token::Kind::Condition)
            value = tokens.next();
        if (value.kind == Token::Kind::Open) {
            pair.block = true;
            // The top level is depth 0, so 32 nested blocks are read and a 33rd is refused. This
            // also bounds the recursion.
            if (depth + 1 > MaxVdfDepth || !readPairs(tokens, pair, depth + 1))
                return false;
        } else if (value.kind == Token::Kind::Text) {
            pair.value = value.text;
            // A condition may follow the value as well. Peeking is needed because the token may
            // instead be the next key or the closing brace.
            if (tokens.peek().kind == Token::Kind::Condition)
                tokens.next();
        } else {
            return false;
        }
        // Directives are parsed like other pairs, so the cursor stays in step, and only then left
        // out. A quoted "#base" or one with a block is kept.
        if (!isDirective(key) || pair.block)
            block.children << pair;
    }
}

std::optional<QString> strictUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error instead of one held back
    // for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(u'\0')))
        return std::nullopt;
    // A byte order mark left in place would be read as an unquoted first key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

// The pointer leads into children, so it holds only while this node lives and its list is
// unchanged.
const VdfNode *VdfNode::find(QStringView name) const {
    for (const VdfNode &child : children)
        if (child.key.compare(name, Qt::CaseInsensitive) == 0)
            return &child;
    return nullptr;
}

QString VdfNode::text(QStringView name) const {
    const VdfNode *child = find(name);
    return child && !child->block ? child->value : QString();
}

std::optional<VdfNode> parseVdf(QByteArrayView bytes) {
    if (bytes.size() > MaxVdfBytes)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(bytes);
    if (!text)
        return std::nullopt;
    // Tokens keeps only a view, so text must outlive it.
    Tokens tokens(*text);
    VdfNode root{{}, {}, {}, true};
    if (!readPairs(tokens, root, 0))
        return std::nullopt;
    return root;
}

std::optional<VdfNode> readVdfFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxVdfBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read one byte more than allowed, so a file that grew meanwhile is still refused.
    return parseVdf(file.read(MaxVdfBytes + 1));
}

} // namespace vorbix::games
