// SPDX-License-Identifier: MIT
// Properties of the settings file text over any input, each of which a faulty reader or writer
// breaks:
// - the round trip: a file with no line that cannot be read is written back byte for byte, and a
//   line is left out only when it cannot be read (Qt's own UTF-8 decoder and trimming decide);
// - a key reads as its last line in its section, the rules' way (a header that cannot be read
//   opens a section nobody can name);
// - setting a value replaces only that key's lines in that section: every other line stays, byte
//   for byte and in its order, the key then reads as the value set, and every other key of every
//   section the file names reads as before (so no key ever moves into another section);
// - the cost is linear: the input's start repeated past half a megabyte, with a duplicate key in
//   each copy, is read and rewritten well within the run's timeout (-timeout in the test), where
//   a writer quadratic in the duplicates takes minutes.
// The first input byte picks the section and the key, the second the length of the value's text
// that follows; the rest is the file.
#include "settings/settings_file.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what, const QByteArray &file)
{
    if (!condition) {
        std::fprintf(stderr, "%s: \"%s\"\n", what, file.toPercentEncoding(" =[];#\n").constData());
        std::abort();
    }
}

struct Line {
    QByteArray content; // without the line break
    QByteArray ending;
    bool operator==(const Line &other) const = default;
};

QList<Line> linesOf(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        const QByteArray raw = bytes.mid(at, end < 0 ? -1 : end - at);
        const bool crlf = end >= 0 && raw.endsWith('\r');
        lines.append({ crlf ? raw.chopped(1) : raw, end < 0 ? "" : crlf ? "\r\n" : "\n" });
        at = end < 0 ? bytes.size() : end + 1;
    }
    return lines;
}

// A line as the rules say it is read, worked out with Qt's strings rather than the reader's bytes.
struct Reading {
    bool readable = false; // UTF-8 without NUL
    QString text; // trimmed (lossy where it is not readable)
    bool first = false;
};

Reading read(const Line &line, bool first)
{
    QByteArray raw = line.content;
    if (first && raw.startsWith("\xEF\xBB\xBF"))
        raw = raw.sliced(3);
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless
                              | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decode(raw); // with U+FFFD where the bytes are not UTF-8
    const bool readable = !decode.hasError() && !raw.contains('\0');
    return { readable, text.trimmed(), first };
}

bool isHeader(const Reading &r)
{
    return r.readable && r.text.startsWith(u'[') && r.text.endsWith(u']');
}
bool isComment(const Reading &r)
{
    return r.text.startsWith(u';') || r.text.startsWith(u'#');
}
bool isEntry(const Reading &r)
{
    return r.readable && !isHeader(r) && !isComment(r) && r.text.indexOf(u'=') > 0;
}
// What toBytes() keeps: blank lines, anything that begins like a header, readable comments and
// keys.
bool kept(const Reading &r)
{
    return r.text.isEmpty() || r.text.startsWith(u'[')
        || (r.readable && (isComment(r) || r.text.indexOf(u'=') > 0));
}
QString keyOf(const Reading &r)
{
    return r.text.first(r.text.indexOf(u'=')).trimmed();
}

// The section each line is in: a header that cannot be read opens one no name matches (null).
QList<std::optional<QString>> sectionsOf(const QList<Line> &lines)
{
    QList<std::optional<QString>> sections;
    std::optional<QString> current = QString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Reading r = read(lines[i], i == 0);
        if (isHeader(r))
            current = r.text.sliced(1, r.text.size() - 2).trimmed();
        else if (r.text.startsWith(u'[') && !isEntry(r))
            current = std::nullopt;
        sections.append(current);
    }
    return sections;
}

// The text of a key's last line in the section, the rules' way.
std::optional<QString> valueOf(const QList<Line> &lines,
                               const QList<std::optional<QString>> &sections,
                               const QString &section, const QString &key)
{
    std::optional<QString> value;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Reading r = read(lines[i], i == 0);
        if (sections[i] != section || !isEntry(r) || keyOf(r) != key)
            continue;
        const QString escaped = r.text.sliced(r.text.indexOf(u'=') + 1).trimmed();
        QString text;
        for (qsizetype c = 0; c < escaped.size(); ++c) {
            const QChar next = c + 1 < escaped.size() ? escaped[c + 1] : QChar();
            if (escaped[c] == u'\\' && (next == u'\\' || next == u'n' || next == u'r')) {
                text += next == u'n' ? u'\n' : next == u'r' ? u'\r' : u'\\';
                ++c;
            } else {
                text += escaped[c];
            }
        }
        value = text;
    }
    return value;
}

QString escaped(const QString &value)
{
    QString out;
    for (QChar c : value)
        out += c == u'\\' ? u"\\\\"_qs
            : c == u'\n'  ? u"\\n"_qs
            : c == u'\r'  ? u"\\r"_qs
                          : QString(c);
    return out;
}

void checkRoundTrip(const QByteArray &input)
{
    const SettingsFile file(input);
    bool leftOut = false;
    const QByteArray output = file.toBytes(&leftOut);
    check(leftOut == file.hasUnreadableLines(), "toBytes and hasUnreadableLines disagree", input);
    if (!leftOut)
        check(output == input, "a readable file is not written back byte for byte", input);
    // What stays is the lines the rules keep, in their order; a blank line comes first where a
    // byte-order mark would otherwise come there that was not at the start.
    const QList<Line> in = linesOf(input);
    const QList<Line> out = linesOf(output);
    qsizetype first = 0;
    while (first < in.size() && !kept(read(in[first], first == 0)))
        ++first;
    qsizetype j = 0;
    if (first > 0 && first < in.size() && in[first].content.startsWith("\xEF\xBB\xBF")) {
        check(!out.isEmpty() && out[0] == Line { "", "\n" },
              "no blank line before a byte-order mark", input);
        j = 1;
    }
    for (qsizetype i = 0; i < in.size(); ++i) {
        const bool keep = kept(read(in[i], i == 0));
        if (j < out.size() && out[j] == in[i] && keep)
            ++j;
        else if (keep)
            check(false, "a line that can be read was left out", input);
    }
    check(j == out.size(), "toBytes wrote a line that was not there", input);
}

void checkSetValue(const QByteArray &input, const QString &section, const QString &key,
                   const QString &text)
{
    const SettingsFile file(input);
    SettingsFile changed(input);
    changed.setValues(section, { { key, text } });
    bool leftOut = false;
    const QByteArray output = file.withValues(section, { { key, text } }, &leftOut);
    check(output == changed.toBytes(), "withValues and setValues disagree", input);
    check(leftOut == file.hasUnreadableLines(), "withValues and toBytes leave out other lines",
          input);
    check(changed.value(section, key) == text, "the value set does not read back", input);
    const SettingsFile written(output);
    check(written.value(section, key) == text, "the value written does not read back", input);

    // Every line that is not the key's in that section stays, byte for byte and in its order,
    // unless it cannot be read (the file's last line may gain a line break); the only new lines
    // are the key's, its section's header and a blank line before that.
    const QList<Line> in = linesOf(input);
    const QList<Line> out = linesOf(output);
    const QList<std::optional<QString>> sectionOf = sectionsOf(in);
    const QByteArray own = (key + u'=' + escaped(text)).toUtf8();
    const auto isOwnLine = [&](const Line &line) {
        return line.content == own || line.content == "\xEF\xBB\xBF" + own
            || line.content == '[' + section.toUtf8() + ']' || line.content.isEmpty();
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < in.size() || j < out.size()) {
        if (i < in.size() && j < out.size()
            && (out[j] == in[i]
                || (i + 1 == in.size() && in[i].ending.isEmpty()
                    && (out[j].content + out[j].ending == in[i].content + '\n'
                        || out[j].content + out[j].ending == in[i].content + "\r\n")))) {
            ++i;
            ++j;
        } else if (const Reading r = i < in.size() ? read(in[i], i == 0) : Reading(); i < in.size()
                   && ((sectionOf[i] == section && isEntry(r) && keyOf(r) == key) || !kept(r))) {
            ++i;
        } else if (j < out.size() && isOwnLine(out[j])) {
            ++j;
        } else {
            check(false, "a line that is not the key's changed", input);
        }
    }

    // Every other key of every section the file names reads as before.
    QStringList probedSections { section, QString() };
    QStringList probedKeys { key };
    for (qsizetype n = 0; n < in.size(); ++n) {
        const Reading r = read(in[n], n == 0);
        if (isHeader(r) && probedSections.size() < 6)
            probedSections.append(r.text.sliced(1, r.text.size() - 2).trimmed());
        if (isEntry(r) && probedKeys.size() < 16 && !probedKeys.contains(keyOf(r)))
            probedKeys.append(keyOf(r));
    }
    for (const QString &probed : probedSections) {
        const QList<std::optional<QString>> before = file.values(probed, probedKeys);
        const QList<std::optional<QString>> now = written.values(probed, probedKeys);
        for (qsizetype k = 0; k < probedKeys.size(); ++k) {
            check(before[k] == valueOf(in, sectionOf, probed, probedKeys[k]),
                  "a key does not read as the rules say", input);
            if (probed == section && probedKeys[k] == key)
                continue;
            check(before[k] == now[k], "another key reads otherwise after the write", input);
        }
    }
}

// The input's start repeated past half a megabyte, each copy with the key again: thousands of
// duplicates among ten thousands of lines, which one pass (or two) each takes in milliseconds and
// a writer that is quadratic in them takes minutes over.
void checkLinearCost(const QByteArray &input, const QString &section, const QString &key)
{
    const QByteArray copy = input.left(64) + '\n' + key.toUtf8() + "=1\n";
    QByteArray large = '[' + section.toUtf8() + "]\n";
    large.reserve((1 << 19) + copy.size());
    while (large.size() < (1 << 19))
        large += copy;
    const SettingsFile file(large);
    (void)file.values(section, { key });
    const QByteArray rewritten = file.withValues(section, { { key, u"2"_qs } });
    check(SettingsFile(rewritten).value(section, key) == u"2"_qs,
          "the value set in a large file does not read back", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const std::array<QString, 4> sections { u"Setting"_qs, QString(), u"Other"_qs,
                                                   u"色"_qs };
    static const std::array<QString, 6> keys { u"Tp"_qs,  u"Lf"_qs, u"KColor"_qs,
                                               u"a b"_qs, u"色"_qs, u"k/"_qs };
    const QString &section = sections[data[0] % sections.size()];
    const QString &key = keys[(data[0] / sections.size()) % keys.size()];
    const std::size_t length = std::min<std::size_t>(data[1], size - 2);
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(length));
    // The store never writes a NUL, nor a value with white space around it (which reads back
    // trimmed).
    text = text.remove(QChar(0)).trimmed();
    const QByteArray input(reinterpret_cast<const char *>(data + 2 + length),
                           qsizetype(size - 2 - length));

    checkRoundTrip(input);
    checkSetValue(input, section, key, text);
    // Every 512th input (counted, so that the fuzzer cannot steer towards the slow path).
    static unsigned calls = 0;
    if (++calls % 512 == 0)
        checkLinearCost(input, section, key);
    return 0;
}
