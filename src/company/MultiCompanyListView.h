#pragma once

#include "records/MultipleVcardData.h"

#include <QList>
#include <QListView>
#include <QMap>
#include <QString>

#include <memory>

class MultiCompanyListViewDelegate;
class QStandardItem;
class QStandardItemModel;

// The companies of the signed-in user's mobile number, one row each; a click hands the
// row's whole entry on.
class MultiCompanyListView : public QListView
{
    Q_OBJECT

public:
    enum Roles {
        RoleIsCurrentCompany = Qt::UserRole + 126,
        RoleCompanyCode = Qt::UserRole + 142,
        RoleCompanyName = Qt::UserRole + 160
    };

    explicit MultiCompanyListView(QWidget* parent = nullptr);
    ~MultiCompanyListView() override;

    void setCompanyList(QList<MULTIPLEVCARD> list);

signals:
    void signal_ItemClicked(MULTIPLEVCARD result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Owned here: the view is their only user.
    std::unique_ptr<QStandardItemModel> m_pItemModel;
    std::unique_ptr<MultiCompanyListViewDelegate> m_pDelegate;
    QMap<QString, QStandardItem*> m_mapCodeItems;
    QMap<QString, MULTIPLEVCARD> m_mapCodeCards;
};
