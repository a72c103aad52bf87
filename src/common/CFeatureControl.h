#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace Json {
class Value;
}

// What one successful feature-list reply carries. A limit of 0 means the reply
// gave no usable value, so the stored limit stays.
struct FeatureListReply
{
    QMap<QString, QString> features;
    qint64 voicePersonSize = 0;
    qint64 voiceMicSize = 0;
    qint64 videoPersonSize = 0;
    qint64 bigMeetingPersonSize = 0;
    bool hasLiveTestSecond = false;
    qint64 liveTestSecond = 0;
    char roomWatermarkStatus = 0;
    bool singleSessionWatermark = false;
};

// Front of the server's feature switches for the event manager. It keeps no
// state of its own: the switch map and the limits live in the context.
class CFeatureControl : public QObject
{
    Q_OBJECT

public:
    // Starts one feature-list request and routes its answer to
    // slot_getFeatureListDone. The HTTP layer installs it, as this library
    // cannot reach the request class.
    using RequestStarter = std::function<void(CFeatureControl* control)>;

    explicit CFeatureControl(QObject* parent = nullptr);

    static void setRequestStarter(RequestStarter starter);

    // Does nothing until a request starter is installed.
    void getFeatureList();
    bool isFeatureEnabled(int feature) const;
    QString getFeatureValue(int kind) const;
    // A map handed over by a plugin.
    void setFeatureMap(const QMap<QString, QString>& features);

    // Reads a feature-list reply body. True only for a JSON object whose
    // "code" is the number 0 and whose parts have their expected types.
    static bool readFeatureListReply(const QByteArray& body, FeatureListReply* reply);
    // The same, from an answer already parsed (off the GUI thread).
    static bool readFeatureList(const Json::Value& root, FeatureListReply* reply);
    // Stores the limits and the company settings of a successful reply into the
    // context and the login record; the feature map goes through the signal path.
    static void storeFeatureListReply(const FeatureListReply& reply);

public slots:
    void slot_getFeatureListDone(bool ok, QMap<QString, QString> features);

signals:
    void signal_GetFeatureFinished();
};
