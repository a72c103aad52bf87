#pragma once

#include "records/BubblePackData.h"
#include "records/SysUIData.h"

#include <QList>
#include <QMutex>
#include <QThread>

// Builds the skin list and the chat-bubble packs once per start, off the GUI thread, and
// hands each finished list to the context.
class CLoadDefaultDataThread : public QThread
{
public:
    explicit CLoadDefaultDataThread(QObject* parent = nullptr);

    void startThread();
    void loadSkinThemes();
    void loadBubblePacks();

    // The skins for a UI language: the three built-in ones, then the packs of the language's
    // theme document when it has one. Always true: there is always a skin to choose.
    static bool buildSkinList(const QString& language, QList<SysUIData>* skins);
    // The packs of one bubble file; false when it cannot be opened or parsed.
    static bool readBubbleFile(const QString& path, QList<BubblePackData>* packs);
    // "Resources/NewBubbles/Bubbles_<language>.xml", or "Bubbles.xml" for no language.
    static QString bubbleFilePath(const QString& language);

protected:
    void run() override;

private:
    QMutex m_mutex;
};
