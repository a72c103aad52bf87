#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

// The service's addresses: the host of each host kind per environment (one table, the
// only place a deployment edits), and the endpoint values built from it. CUrlConfig
// hands them out; nothing else should read them.
namespace UrlConstants {

enum Environment { PRD = 0, SIT = 1, PRE = 2 };

// 1 SIT, 2 PRE, anything else PRD.
int environmentIndex(int environment);
// "PRD", "SIT", "PRE".
QString environmentName(int environment);
// -1 for a text that names none of the three (case-sensitive).
int environmentFromName(const QString& name);

// One text per environment, indexed by Environment.
using EnvTexts = std::array<QString, 3>;

class HostTable
{
public:
    // The built-in hosts.
    HostTable();

    QStringList kinds() const;
    bool hasKind(const QString& kind) const;
    // Replaces one cell; environment -1 replaces all three. The host may carry a port
    // ("127.0.0.1:4443"). False for an unknown kind or a text that is not a host.
    bool setHost(const QString& kind, int environment, const QString& host);
    // "host" or "host:port" of the kind in the environment; empty where the kind has
    // no host.
    QString host(const QString& kind, int environment) const;
    // Kinds whose hosts may receive the login cookie (the service's own servers).
    bool isServiceKind(const QString& kind) const;
    // "host" or "host:port" of the service's own kinds in all environments.
    QStringList serviceHosts() const;

    static bool isValidHost(const QString& host);

private:
    struct Row
    {
        EnvTexts cells;
        bool service = false;
    };
    QMap<QString, Row> m_rows;
};

// Access key id and signature of the signed object URL, the signature as it stands in
// the URL (percent-encoded).
struct SignedObjectKey
{
    QString accessKeyId;
    QString signature;
};

// Built-in keys; SIT and PRE share one.
SignedObjectKey defaultSignedObjectKey(int environment);

struct EndpointInputs
{
    HostTable hosts;
    SignedObjectKey signedObjectPrd = defaultSignedObjectKey(PRD);
    SignedObjectKey signedObjectTest = defaultSignedObjectKey(SIT);
};

// Getter name -> value per environment, for every endpoint and the few values that are
// not URLs ("oauthClientId", "screenShareHost", "screenSharePort", "upgradePort",
// "clearNoticeUrl").
QMap<QString, EnvTexts> buildEndpoints(const EndpointInputs& inputs);
// Live/meeting key -> URL per environment.
QMap<QString, EnvTexts> buildLiveMap(const HostTable& hosts);

// Percent-encodes every character but A-Z, a-z, 0-9, "-", ".", "_" and "~" (upper-case
// hexadecimal digits).
QString encodeComponent(const QString& text);

// The plugins the host may load at start, as their Windows file names, comma-separated.
extern const QString& DEFAULT_PLUGIN_LIST;

} // namespace UrlConstants
