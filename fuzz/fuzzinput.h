// Shared helpers of the fuzz harnesses: a reader that turns the fuzzer's
// bytes into values and texts, and a check that stops the run when an
// invariant does not hold.
#ifndef ZEL_FUZZINPUT_H
#define ZEL_FUZZINPUT_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Aborts with a message; libFuzzer then records the input as a crash.
#define ZEL_FUZZ_CHECK(cond, ...)                                                                                      \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond);                          \
            std::fprintf(stderr, "  " __VA_ARGS__);                                                                    \
            std::fprintf(stderr, "\n");                                                                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// A printable form of a text for failure messages: non-ASCII and control
// code units are written as \uXXXX.
inline QByteArray zelFuzzShow(const QString &s)
{
    if (s.isNull())
        return QByteArrayLiteral("<null>");
    QByteArray out = "\"";
    qsizetype shown = 0;
    for (const QChar c : s) {
        if (++shown > 120) {
            out += "...(" + QByteArray::number(s.size()) + " code units)";
            break;
        }
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != u'\\' && u != u'"') {
            out += char(u);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(u));
            out += buf;
        }
    }
    out += '"';
    return out;
}

inline QByteArray zelFuzzShow(const QStringList &l)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i)
            out += ", ";
        out += zelFuzzShow(l.at(i));
    }
    out += ']';
    return out;
}

// Reads values from the fuzzer's bytes; past the end every read yields 0.
class ZelFuzzReader
{
public:
    ZelFuzzReader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool atEnd() const
    {
        return m_pos >= m_size;
    }
    size_t remaining() const
    {
        return m_pos < m_size ? m_size - m_pos : 0;
    }

    uint8_t byte()
    {
        return m_pos < m_size ? m_data[m_pos++] : 0;
    }

    uint16_t u16()
    {
        const uint16_t lo = byte();
        return uint16_t(lo | (uint16_t(byte()) << 8));
    }

    uint32_t u32()
    {
        const uint32_t lo = u16();
        return lo | (uint32_t(u16()) << 16);
    }

    // All bytes not read yet.
    QByteArray rest()
    {
        const size_t n = remaining();
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
        m_pos = m_size;
        return out;
    }

    // Up to n bytes.
    QByteArray bytes(size_t n)
    {
        if (n > remaining())
            n = remaining();
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

#endif // ZEL_FUZZINPUT_H
