#pragma once

#include <QStringList>
#include <QtTest>

// Distinct non-default values for filling every field of a record.
class FieldValues
{
public:
    QString text() { return QStringLiteral("v%1").arg(++m_n); }
    int number() { return 1000 + ++m_n; }
    qint64 wide() { return Q_INT64_C(5000000000) + ++m_n; }
    QStringList list() { return {text(), text()}; }

private:
    int m_n = 0;
};

inline QString asText(const QString &v) { return v; }
inline QString asText(int v) { return QString::number(v); }
inline QString asText(qint64 v) { return QString::number(v); }
inline QString asText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString asText(const QStringList &v) { return QLatin1Char('[') + v.join(QLatin1Char('|')) + QLatin1Char(']'); }

// Checks that `filled` differs from a default record in every dumped field and
// that copy construction and assignment keep every one of them.
template <typename T, typename Dump>
void checkCopyKeepsEveryField(const T &filled, Dump dump)
{
    const QStringList source = dump(filled);
    const QStringList blank = dump(T());
    QCOMPARE(source.size(), blank.size());
    for (int i = 0; i < source.size(); ++i) {
        if (source.at(i) == blank.at(i))
            QFAIL(qPrintable(QStringLiteral("field %1 was not filled").arg(i)));
    }

    const T copied(filled);
    QCOMPARE(dump(copied), source);

    T assigned;
    assigned = filled;
    QCOMPARE(dump(assigned), source);
}
