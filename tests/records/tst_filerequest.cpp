/*
 * Checks how HttpRequestData picks its endpoint from the request type, what a fresh record holds,
 * and that copies stand on their own. Qt Test runs endpointByType_data first and then
 * endpointByType once per row, while the other slots need no table. Each slot builds its own
 * records, so no state passes between them and their order is free.
 */
#include <QtTest>

#include "constants/CUrlConfig.h"
#include "records/HttpRequestData.h"

class TestFileRequest : public QObject
{
    Q_OBJECT

private slots:
    void endpointByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");   // "" keeps the url set before

        const QString upload = QStringLiteral("/center/im/uploadFile.do");
        const QString download = QStringLiteral("/center/im/downloadObject.do");
        for (int type : {1, 2, 3, 9, 13})
            QTest::addRow("upload %d", type) << type << upload;
        for (int type : {4, 5, 6, 14})
            QTest::addRow("download %d", type) << type << download;
        QTest::newRow("cloud link 10") << 10 << "/center/cloud/getDownloadUrl.do";
        // These types, zero and negatives included, select no endpoint, so the url the caller set
        // has to survive the call.
        for (int type : {7, 8, 11, 12, 15, 16, 0, -1, -4})
            QTest::addRow("unchanged %d", type) << type << "";
    }

    void endpointByType()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        HttpRequestData request;
        // Matches none of the endpoint paths in the table, so an untouched url can be told from a
        // replaced one.
        request.url = QStringLiteral("https://caller.example/own");
        request.setRequestType(type);
        QCOMPARE(request.requestType, type);
        if (path.isEmpty()) {
            QCOMPARE(request.url, QStringLiteral("https://caller.example/own"));
        } else {
            // Only the path and the scheme are compared, which keeps the configured host out of
            // the table.
            QVERIFY2(request.url.endsWith(path), qPrintable(request.url));
            QVERIFY2(request.url.startsWith(QLatin1String("http")), qPrintable(request.url));
        }
    }

    void lastTypeWins()
    {
        HttpRequestData request;
        request.setRequestType(14);
        QCOMPARE(request.url, CUrlConfig::downloadObjectUrl());
        request.setRequestType(10);
        QCOMPARE(request.url, CUrlConfig::cloudGetDownloadUrlUrl());
        // Type 7 is stored but selects no endpoint, so a reused record still holds the url that
        // type 10 gave it.
        request.setRequestType(7);
        QCOMPARE(request.requestType, 7);
        QCOMPARE(request.url, CUrlConfig::cloudGetDownloadUrlUrl());
        request.setRequestType(2);
        QCOMPARE(request.url, CUrlConfig::uploadFileUrl());
    }

    void defaults()
    {
        const HttpRequestData request;
        QCOMPARE(request.requestType, 0);
        QCOMPARE(request.spareNumber, 0);
        QCOMPARE(request.resultIndex, 0);
        QVERIFY(!request.isThumbnail);
        QVERIFY(!request.resume);
        QCOMPARE(request.resumeOffset, qint64(0));
        QVERIFY(request.url.isEmpty() && request.localPath.isEmpty());
        for (const QString &param : request.params)
            QVERIFY(param.isEmpty());
    }

    void copiesAreIndependent()
    {
        HttpRequestData request;
        request.setRequestType(4);
        request.localPath = QStringLiteral("/tmp/a.bin");
        request.objectId = QStringLiteral("obj 1");
        request.resultKey = QStringLiteral("key");
        request.resultIndex = 7;
        request.resume = true;
        // 2^32 + 5 = 4294967301; a copy that went through 32 bits would come back as 5.
        request.resumeOffset = Q_INT64_C(4294967296) + 5;
        for (int i = 0; i < 11; ++i)
            request.params[i] = QStringLiteral("p%1").arg(i);

        const HttpRequestData copied(request);
        HttpRequestData assigned;
        assigned = request;
        // The source changes after both copies were made, so storage shared with it would show up
        // below as "changed" or 1. Index 10 is the last of the 11 slots filled above.
        request.params[10] = QStringLiteral("changed");
        request.resumeOffset = 1;
        const HttpRequestData *const copies[] = {&copied, &assigned};
        for (const HttpRequestData *r : copies) {
            QCOMPARE(r->resumeOffset, Q_INT64_C(4294967301));
            QCOMPARE(r->params[10], QStringLiteral("p10"));
            QCOMPARE(r->params[8], QStringLiteral("p8"));
            QCOMPARE(r->requestType, 4);
            QCOMPARE(r->url, CUrlConfig::downloadObjectUrl());
            QCOMPARE(r->objectId, QStringLiteral("obj 1"));
            QCOMPARE(r->resultIndex, 7);
            QVERIFY(r->resume);
        }
    }
};

QTEST_GUILESS_MAIN(TestFileRequest)
#include "tst_filerequest.moc"
