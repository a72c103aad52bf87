#pragma once

#include "mainwindow/FrameParts.h"

#include <QDialog>

class CBaseFormEx;
class CIconButtonEx;
class PushButtonEx;
class QLabel;
class QMovie;
class QTimer;

// The "checking for updates" window of a user's version check. Closing it does not stop
// the query.
class UpdateIsSearching : public DraggableWindow<QDialog>
{
    Q_OBJECT

public:
    explicit UpdateIsSearching(QWidget* parent);
    ~UpdateIsSearching() override;

    void showSearching();
    void endSearching();

public slots:
    void slot_clostUi();
    void slot_changeLineWord();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupForm();

    CBaseFormEx* backWidget = nullptr;
    QLabel* labelTitle = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QLabel* labelMovie = nullptr;
    QLabel* labelText = nullptr;
    PushButtonEx* btnCancel = nullptr;

    QTimer* m_textTimer = nullptr;
    QMovie* m_movie = nullptr;
    int m_dotStep = 1;
};
