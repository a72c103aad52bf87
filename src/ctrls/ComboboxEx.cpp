/*
 * Joins a read-only line edit, an arrow button and a parentless popup list into one drop-down.
 * Presses on the line edit or arrow open or close the list; the list's signals then lead to slots
 * that hide it, show the chosen text and emit the outward signals. Two row states exist side by
 * side: the list's own current index, which currentIndex reads, and currentRow, which currentText
 * reads, and not every path moves both. Texts are stored in the model under a numbered role, and
 * dataRole says which role is read back.
 */
#include "ctrls/ComboboxEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/ListV.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardItemModel>

ComboboxEx::ComboboxEx(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    // The arrow below is sized for the factor when it is made.
    DpiScale::scaleOwnContents(this);
    editable = true;
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::NoFocus);

    listView = new ListV;
    listView->setWindowFlags(Qt::Popup);
    listView->setFocusPolicy(Qt::NoFocus);
    // QAbstractItemView emits entered only while the mouse is tracked, so slot_hovered and the
    // highlighted signals depend on this.
    listView->setMouseTracking(true);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setAutoScroll(false);
    listView->setWordWrap(false);
    listView->installEventFilter(this);
    // Presses on rows land on the viewport; they close the list too, before the row acts.
    listView->viewport()->installEventFilter(this);
    listView->setAutoScrollMargin(8);

    // Needs the line edit that setupForm made, since it sets that widget's font and style sheet.
    setSkin();

    lineEdit->setFrame(false);
    lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit->setReadOnly(true);
    lineEdit->installEventFilter(this);
    currentRow = -1;

    arrowBtn = new CIconButtonEx(this);
    arrowBtn->setObjectName(QStringLiteral("arrowBtn"));
    arrowBtn->setFixedSize(DpiScale::scaleValue(20), DpiScale::scaleValue(20));
    arrowBtn->setCursor(Qt::ArrowCursor);
    arrowBtn->setIconText(QString(QChar(0xE63B)), 8, 0);
    arrowBtn->setEnabled(true);
    // The layout sits on the line edit itself, so the arrow becomes its child and the stretch
    // pushes it to the right end. The right text margin set below keeps the text from running
    // under the arrow.
    auto* arrowLayout = new QHBoxLayout(lineEdit);
    arrowLayout->setContentsMargins(0, 0, 1, 0);
    arrowLayout->addStretch();
    arrowLayout->addWidget(arrowBtn);
    lineEdit->setTextMargins(0, 1, arrowBtn->width(), 1);

    connect(lineEdit, &QLineEdit::editingFinished, this, &ComboboxEx::slot_editingFinished);
    connect(arrowBtn, &CIconButtonEx::clicked, this, &ComboboxEx::slot_listViewShow);
    connect(listView, &QAbstractItemView::clicked, this, &ComboboxEx::slot_clicked);
    connect(listView, &QAbstractItemView::activated, this, &ComboboxEx::slot_activated);
    connect(listView, &QAbstractItemView::entered, this, &ComboboxEx::slot_hovered);
    connect(listView, &ListV::signal_pressEditArea, this, &ComboboxEx::slot_pressEditArea);
    connect(listView, &ListV::signal_pressThrowArea, this, &ComboboxEx::slot_pressThrowArea);
    connect(listView, &ListV::signal_pressTextArea, this, &ComboboxEx::slot_pressTextArea);
}

ComboboxEx::~ComboboxEx()
{
    // The popup is a window of its own; it must not outlive the box that filters its events.
    lineEdit->removeEventFilter(this);
    listView->removeEventFilter(this);
    listView->viewport()->removeEventFilter(this);
    // The list was created without a parent, so nothing else frees it. The line edit and arrow are
    // child widgets and go later, with the base class.
    delete listView;
    listView = nullptr;
}

void ComboboxEx::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ComboboxEx"));
    // Sizes in this form are unscaled. The constructor hands the finished form to
    // scaleOwnContents, so scaling them here too would apply the factor twice.
    resize(211, 28);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    lineEdit = new QLineEdit(this);
    // The style sheet templates in setSkin select QLineEdit#lineEdit; under another object name
    // neither border nor hover rule would match.
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMinimumSize(0, 28);
    lineEdit->setMaximumSize(16777215, 28);
    horizontalLayout->addWidget(lineEdit);
}

// A row outside the model gives an invalid index, whose data is an empty QVariant. That is why
// itemText(-1) yields an empty string instead of failing.
QModelIndex ComboboxEx::rowIndex(int row) const
{
    return listView->itemModel()->index(row, listView->modelColumn());
}

// Width is in pixels and is measured with the line edit's font at the time of the call, so text
// already shown is not elided again after a later font or width change.
QString ComboboxEx::elidedFor(const QString& text, int width) const
{
    return InertText::elided(text, QFontMetrics(lineEdit->font()), width);
}

// Stores the text under the given role only. With three rows, index 9 becomes 3 and appends, while
// -2 becomes 0. The popup's height is left to the callers.
void ComboboxEx::insertRow(int index, const QString& text, int role)
{
    QStandardItemModel* items = listView->itemModel();
    auto* item = new QStandardItem;
    item->setData(text, role);
    // The model neither takes nor frees an item it refuses, so keep the row in range.
    items->insertRow(qBound(0, index, items->rowCount()), item);
}

// Unlike QComboBox, the second argument is no user data but the number of the role for the text.
// It also becomes the role by which the whole box reads its rows from then on, earlier ones
// included. A variant that does not convert to a number gives 0, which is Qt::DisplayRole.
void ComboboxEx::addItem(const QString& text, const QVariant& role)
{
    const int r = role.toInt();
    listView->setDataRole(r);
    dataRole = r;
    listView->appendItem(text, r);
}

void ComboboxEx::addItems(const QStringList& texts)
{
    for (const QString& text : texts) {
        listView->setDataRole(ListV::TEXT_ROLE);
        dataRole = ListV::TEXT_ROLE;
        listView->appendItem(text, ListV::TEXT_ROLE);
    }
}

void ComboboxEx::insertItem(int index, const QString& text, const QVariant& role)
{
    const int r = role.toInt();
    listView->setDataRole(r);
    dataRole = r;
    insertRow(index, text, r);
    listView->updateHeight();
}

void ComboboxEx::insertItems(int index, const QStringList& texts)
{
    int row = index;
    for (const QString& text : texts) {
        listView->setDataRole(ListV::TEXT_ROLE);
        dataRole = ListV::TEXT_ROLE;
        // Advancing the row keeps the texts in their given order: three texts inserted at 1 land
        // on rows 1, 2 and 3. Past the end, insertRow appends each one in turn.
        insertRow(row++, text, ListV::TEXT_ROLE);
        listView->updateHeight();
    }
}

void ComboboxEx::removeItem(int index)
{
    if (index < 0 || index >= count())
        return;
    listView->itemModel()->removeRow(index);
    listView->updateHeight();
}

// Empties the model only; the text shown and currentRow stay until clearEditText or a new choice.
void ComboboxEx::clear()
{
    QStandardItemModel* items = listView->itemModel();
    items->removeRows(0, items->rowCount());
}

void ComboboxEx::clearEditText()
{
    lineEdit->clear();
    currentRow = -1;
}

// Trims the rows once and stores no limit, so later insertions may exceed it. With 10 rows and a
// max of 6, rows 6 to 9 go; a negative max, or one not below the count, changes nothing.
void ComboboxEx::setMaxCount(int max)
{
    if (max < 0 || max >= count())
        return;
    listView->itemModel()->removeRows(max, count() - max);
}

int ComboboxEx::count() const
{
    return listView->itemModel()->rowCount();
}

int ComboboxEx::currentIndex() const
{
    const QModelIndex current = listView->currentIndex();
    return current.isValid() ? current.row() : 0;
}

// Reads the model rather than the line edit, so the text comes back whole even where it is shown
// elided. Text placed by setEditText or setCurrentText does not appear here.
QString ComboboxEx::currentText() const
{
    return itemText(currentRow);
}

QString ComboboxEx::itemText(int index) const
{
    return rowIndex(index).data(dataRole).toString();
}

QVariant ComboboxEx::itemData(int index, int role) const
{
    return rowIndex(index).data(role);
}

bool ComboboxEx::setItemData(int index, const QVariant& value, int role)
{
    const QModelIndex at = rowIndex(index);
    if (!at.isValid())
        return false;
    return listView->itemModel()->setData(at, value, role);
}

void ComboboxEx::setItemText(int index, const QString& text)
{
    const QModelIndex at = rowIndex(index);
    if (at.isValid())
        listView->itemModel()->setData(at, text, Qt::EditRole);
}

int ComboboxEx::findData(const QVariant& value, int role, Qt::MatchFlags flags) const
{
    QStandardItemModel* items = listView->itemModel();
    // Searches from the first row and stops at one hit, so among duplicates the lowest row wins.
    // An empty model has no valid start and ends in -1.
    const QModelIndexList hits = items->match(rowIndex(0), role, value, 1, flags);
    return hits.isEmpty() ? -1 : hits.first().row();
}

int ComboboxEx::findText(const QString& text, Qt::MatchFlags flags) const
{
    return findData(text, dataRole, flags);
}

// Moves both row states but emits none of this class's signals, so callers can preset a row
// quietly. An index outside the list clears the list's current row and the text.
void ComboboxEx::setCurrentIndex(int index)
{
    listView->setCurrentIndex(rowIndex(index));
    currentRow = index;
    // The reserve keeps text clear of the arrow: where scaling leaves 25 unchanged, a line edit
    // 200 pixels wide elides at 175. Set the width first, as the current one is used.
    lineEdit->setText(elidedFor(itemText(index), lineEdit->width() - DpiScale::scaleValue(25)));
}

void ComboboxEx::setEditText(const QString& text)
{
    lineEdit->setText(elidedFor(text, lineEdit->width() - DpiScale::scaleValue(25)));
}

// Shows the text as given, neither elided nor looked up among the rows; currentRow stays as it
// was.
void ComboboxEx::setCurrentText(const QString& text)
{
    lineEdit->setText(text);
}

// Does not unlock typing, as the line edit stays read-only; the flag decides whether
// slot_listViewShow may open the list.
void ComboboxEx::setEditable(bool value)
{
    editable = value;
}

bool ComboboxEx::isEditable() const
{
    return true;
}

// Hides QWidget::setEnabled, which is not virtual: a call through a QWidget pointer reaches the
// base version instead. The same holds for setFixedWidth and setFont.
void ComboboxEx::setEnabled(bool enabled)
{
    arrowBtn->setEnabled(enabled);
}

void ComboboxEx::setListMode(int mode)
{
    listView->setListMode(mode);
}

void ComboboxEx::setListHeight(int height)
{
    // Before scaling, 120 becomes 122, while anything above 150 is held at 152.
    listView->setFixedHeight(height <= 150 ? DpiScale::scaleValue(height + 2) : DpiScale::scaleValue(152));
}

void ComboboxEx::setListScrollEnabled(bool enabled)
{
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setAutoScroll(enabled);
    listView->setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ComboboxEx::setFixedWidth(int width)
{
    lineEdit->setFixedWidth(width);
    QWidget::setFixedWidth(width);
}

void ComboboxEx::setFont(const QFont& font)
{
    lineEdit->setFont(font);
    listView->setFont(font);
}

void ComboboxEx::setMaxLength(int length)
{
    lineEdit->setMaxLength(length);
}

void ComboboxEx::setFrame(bool frame)
{
    lineEdit->setFrame(frame);
}

void ComboboxEx::setModelColumn(int column)
{
    listView->setModelColumn(column);
}

// Changes only the role this box reads by; addItem and the insert methods pass their role to the
// list as well.
void ComboboxEx::setDataRole(int role)
{
    dataRole = role;
}

// Reads the colours anew on each call. Since enterEvent and leaveEvent call it, changed colours
// show when the pointer next crosses the box.
void ComboboxEx::setSkin()
{
    normalTemplate = QStringLiteral("QLineEdit#lineEdit{border-radius:2px;background-color:%1;border:1px solid %2;}");
    hoverTemplate = QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid %1;}");
    const SysUIData skin = CommonFun::getSysUIData();
    lineEdit->setFont(CtrlFonts::textFont(QStringLiteral("Microsoft YaHei"), 12));
    // Each template is filled before they are joined because both use %1; filling the joined
    // string would put the background colour into the hover border.
    lineEdit->setStyleSheet(normalTemplate.arg(skin.getEditBgColor(), skin.getEditBorderColor())
                            + hoverTemplate.arg(skin.getEditHoverBorderColor()));
}

QAbstractItemModel* ComboboxEx::model() const
{
    return listView->model();
}

QAbstractItemDelegate* ComboboxEx::itemDelegate() const
{
    return listView->itemDelegate();
}

QModelIndex ComboboxEx::rootModelIndex() const
{
    return listView->rootIndex();
}

QListView* ComboboxEx::view() const
{
    return listView;
}

void ComboboxEx::slot_listViewShow()
{
    if (listView->isVisible()) {
        listView->hide();
        return;
    }
    // The popup is a top-level window, so it needs global coordinates; this puts its top left
    // corner at the line edit's bottom left.
    listView->move(lineEdit->mapToGlobal(QPoint(0, lineEdit->height())));
    listView->setFixedWidth(width());
    listView->adjustSize();
    if (count() > 0 && editable)
        listView->show();
    else
        listView->hide();
}

void ComboboxEx::slot_clicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString text = index.data(dataRole).toString();
    // This row is a notice, not a choice. The comparison works only if the row was filled with the
    // same translation of this key.
    if (text == tr("notaddnewreply"))
        return;
    const int row = index.row();
    // Row and text are copied and the state is updated before any signal goes out, so handlers
    // that call currentText see the new row. The signals carry the full text, not the elided one,
    // and come even when the same row is chosen again.
    currentRow = row;
    listView->hide();
    lineEdit->setText(elidedFor(text, lineEdit->width() - DpiScale::scaleValue(25)));
    lineEdit->setToolTip(InertText::toolTip(text));
    emit currentIndexChanged(row);
    emit currentIndexChanged(text);
    emit activated(row);
    emit activated(text);
}

// Only closes the list and reports the row; currentRow and the line edit are left alone.
void ComboboxEx::slot_activated(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    listView->hide();
    emit activated(index.row());
    emit activated(index.data(dataRole).toString());
}

void ComboboxEx::slot_hovered(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    emit highlighted(index.row());
    emit highlighted(index.data(dataRole).toString());
}

void ComboboxEx::slot_editingFinished()
{
    const QString text = lineEdit->text();
    if (text.isEmpty())
        return;
    const int row = findText(text);
    // Keeps the current row if it already holds this text. With duplicates on rows 1 and 4,
    // findText returns 1, and without this test the list would jump there from 4.
    if (row < 0 || itemText(currentIndex()) == text)
        return;
    listView->setCurrentIndex(rowIndex(row));
}

// Works like slot_clicked, but shows and reports the text under REPLY_ROLE instead of dataRole.
void ComboboxEx::slot_pressTextArea(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const QString reply = index.data(ListV::REPLY_ROLE).toString();
    currentRow = row;
    listView->hide();
    lineEdit->setText(elidedFor(reply, lineEdit->width()));
    lineEdit->setToolTip(InertText::toolTip(reply));
    emit currentIndexChanged(row);
    emit currentIndexChanged(reply);
    emit activated(row);
    emit activated(reply);
}

void ComboboxEx::slot_pressEditArea(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString reply = index.data(ListV::REPLY_ROLE).toString();
    // The add row asks for a new reply: no text to edit.
    emit signal_pressEditArea(index.row(), reply == tr("addnewreply") ? QString() : reply);
}

// The signal takes text before row, the reverse of signal_pressEditArea.
void ComboboxEx::slot_pressThrowArea(const QModelIndex& index)
{
    emit signal_pressThrowArea(index.data(ListV::REPLY_ROLE).toString(), index.row());
}

bool ComboboxEx::eventFilter(QObject* watched, QEvent* event)
{
    // Other event types pass straight through. They can arrive while the constructor still runs,
    // before arrowBtn exists, so it must be touched only for presses.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lineEdit) {
            if (arrowBtn->isEnabled())
                slot_listViewShow();
            else
                listView->hide();
        } else if (watched == listView || watched == listView->viewport()) {
            listView->hide();
        }
    }
    // Never consumed: a press on a row still reaches the list after it was hidden.
    return QWidget::eventFilter(watched, event);
}

void ComboboxEx::enterEvent(QEvent* event)
{
    setSkin();
    QWidget::enterEvent(event);
}

void ComboboxEx::leaveEvent(QEvent* event)
{
    setSkin();
    QWidget::leaveEvent(event);
}

void ComboboxEx::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}
