#pragma once

#include "ctrls/ErrorMessage.h"

#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Notes the text of each modal message box the code under test runs and closes it, so the
// modal run returns.
class ModalCatcher : public QObject
{
public:
    ModalCatcher()
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this]() {
            auto* box = qobject_cast<ErrorMessage*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            auto* text = box->findChild<QLabel*>(QStringLiteral("msgLabel"));
            texts << (text ? text->text() : QString());
            box->hide();
        });
        m_poll.start();
    }

    QStringList texts;

private:
    QTimer m_poll;
};
