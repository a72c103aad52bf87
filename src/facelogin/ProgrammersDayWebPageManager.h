#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ProgrammersDayWebPage;

// Keeps at most one campaign window and opens, titles, loads and shows it.
class ProgrammersDayWebPageManager : public QObject
{
    Q_OBJECT

public:
    static ProgrammersDayWebPageManager* instance();

    ProgrammersDayWebPage* webPage() const;
    ProgrammersDayWebPage* createWebPage();
    void loadUrl(const QString& url);
    void setTitle(const QString& title);
    void showWebPage();
    // What a click on the floating widget does: an open window is only raised.
    void openCampaign(const QString& strTitle, const QString& strUrl);

public slots:
    void slot_closeWebPage();

private:
    ProgrammersDayWebPageManager() = default;

    QPointer<ProgrammersDayWebPage> m_pWebPage;
};
