/*
 * Shows an application-modal dialog that asks what becomes of the emoticons in a group about to be
 * deleted. The form is built once in the constructor, and showForGroup refills it for each use.
 * The radio buttons keep m_nDelType current, and the OK button closes the window and emits the
 * choice through signal_delEmoGroup. Nothing is deleted or moved here; that is left to the
 * receiver of the signal. Cancelling closes the window without a signal.
 */
#include "emoticon/DeleteEmoGroupWidget.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/PushButtonEx.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kOptionStyle = QStringLiteral("font-family:'微软雅黑'; font-size: 12px;");

// Radio buttons with the same parent exclude each other in Qt, so both options must be made with
// the same parent to act as one choice.
QRadioButton* option(QWidget* parent, const char* name)
{
    auto* button = new QRadioButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedHeight(20);
    button->setStyleSheet(kOptionStyle);
    return button;
}

PushButtonEx* captionButton(QWidget* parent, const char* name)
{
    auto* button = new PushButtonEx(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(70, 30);
    return button;
}

} // namespace

// The form has to be built first, because the connections at the end use its widgets.
DeleteEmoGroupWidget::DeleteEmoGroupWidget(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    // Qt::Tool makes this a window of its own even when it has a parent. A frameless window is
    // also what the translucent background needs on Windows.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Modality blocks the other windows, but show() still returns at once, so the answer can come
    // only through the signal.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("delGroup"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    DpiScale::scaleWidget(this);

    // clicked is sent for user clicks and not for setChecked, so a later change of the selection
    // from code must also call slot_getDelType.
    connect(deleteAllRadioBtn, &QRadioButton::clicked, this, &DeleteEmoGroupWidget::slot_getDelType);
    connect(deleteSaveRadioBtn, &QRadioButton::clicked, this, &DeleteEmoGroupWidget::slot_getDelType);
    connect(title.btnClose, &CIconButtonEx::clicked, this, &DeleteEmoGroupWidget::slot_close);
    connect(title.macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &DeleteEmoGroupWidget::slot_close);
    connect(btnCancel, &PushButtonEx::clicked, this, &DeleteEmoGroupWidget::slot_close);
    connect(btnSure, &PushButtonEx::clicked, this, &DeleteEmoGroupWidget::slot_getDelInfo);
}

DeleteEmoGroupWidget::~DeleteEmoGroupWidget() = default;

void DeleteEmoGroupWidget::setupForm()
{
    setObjectName(QStringLiteral("DeleteEmoGroupWidget"));
    setFixedSize(309, 188);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    widget = new CBaseFormEx(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setTitleHeight(135);
    auto* backLayout = new QVBoxLayout(widget);
    backLayout->setSpacing(0);
    backLayout->setContentsMargins(3, 3, 3, 3);
    outer->addWidget(widget);

    title.build(widget, backLayout, 30, "label");
    title.layout->setContentsMargins(5, 5, 5, 0);
    title.btnClose->setToolTip(tr("close"));
    title.label->setStyleSheet(QStringLiteral("font-family:'微软雅黑'; font-size: 14px;"));

    midWidget = new QWidget(widget);
    midWidget->setObjectName(QStringLiteral("midWidget"));
    auto* midLayout = new QVBoxLayout(midWidget);
    midLayout->setSpacing(5);
    midLayout->setContentsMargins(20, 10, 20, 10);
    deleteAllRadioBtn = option(midWidget, "deleteAllRadioBtn");
    midLayout->addWidget(deleteAllRadioBtn);
    deleteSaveRadioBtn = option(midWidget, "deleteSaveRadioBtn");
    // This preselection must agree with the initial m_nDelType of 1, since no click has run
    // slot_getDelType yet.
    deleteSaveRadioBtn->setChecked(true);
    midLayout->addWidget(deleteSaveRadioBtn);
    comboBox = new ComboboxEx(midWidget);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFixedSize(240, 30);
    midLayout->addWidget(comboBox);
    backLayout->addWidget(midWidget);

    bottomWidget = new QWidget(widget);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    bottomWidget->setFixedHeight(50);
    auto* bottomLayout = new QHBoxLayout(bottomWidget);
    bottomLayout->setSpacing(10);
    // The bar is 50 high, and margins of 12 and 7 leave 31 for the buttons of height 30.
    bottomLayout->setContentsMargins(0, 12, 10, 7);
    // The stretch comes before the buttons and pushes them to the right edge.
    bottomLayout->addStretch();
    btnSure = captionButton(bottomWidget, "btnSure");
    bottomLayout->addWidget(btnSure);
    btnCancel = captionButton(bottomWidget, "btnCancel");
    bottomLayout->addWidget(btnCancel);
    backLayout->addWidget(bottomWidget);
    retranslateForm();
}

void DeleteEmoGroupWidget::retranslateForm()
{
    // The source text is the lookup key, and translate returns it unchanged when no translation is
    // found. Editing a text here therefore also needs the translation entry edited.
    const auto text = [](const char* source) { return QCoreApplication::translate("DeleteEmoGroupWidget", source); };
    setWindowTitle(text("删除表情分组"));
    title.label->setText(text("删除表情分组"));
    deleteAllRadioBtn->setText(text("删除该组所有表情"));
    deleteSaveRadioBtn->setText(text("删除该组时，把该组表情移动到"));
    btnSure->setText(text("确定"));
    btnCancel->setText(text("取消"));
}

// Everything that depends on the group is set anew here, while the radio choice carries over from
// the last use, together with m_nDelType and the enabled state of the box.
void DeleteEmoGroupWidget::showForGroup(QString group, QStringList groups)
{
    // The style is read at each opening, so the dialog follows the skin in force at that moment.
    const SysUIData skin = CommonFun::getSysUIData();
    setStyleSheet(DpiScale::scaleStyleSheet(skin.getRadioButtonStyle() + skin.getRadioButtonUncheckedHoverStyle()
                                            + skin.getRadioButtonCheckedStyle() + skin.getRadioButtonCheckedHoverStyle()
                                            + skin.getRadioButtonDisabledStyle()));
    // The window is reused, so without this the groups of the previous opening would stay in the
    // list.
    comboBox->clear();
    // The first entry is the one "default"; the deleted group is offered nowhere.
    const QString defaultName = QObject::tr("default");
    m_groupNames = QStringList{defaultName};
    m_strDelGroup = group;
    // For example, deleting "B" out of "default", "A", "B", "C" offers "default", "A", "C". The
    // default name is skipped because it already stands first.
    for (const QString& name : groups) {
        if (name != group && name != defaultName)
            m_groupNames << name;
    }
    comboBox->addItems(m_groupNames);
    // Index 0 exists even when groups is empty, because the default entry is put in first.
    comboBox->setCurrentIndex(0);
    show();
    activateWindow();
}

// Reached from both close buttons and from Cancel. Closing only hides the window, as no
// delete-on-close attribute is set, so it can be shown again.
void DeleteEmoGroupWidget::slot_close()
{
    close();
}

// Both radio buttons lead here, so the type is read from the button state and not from which one
// was clicked. The target group matters only for type 1, so the box is disabled for type 0.
void DeleteEmoGroupWidget::slot_getDelType()
{
    m_nDelType = deleteAllRadioBtn->isChecked() ? 0 : 1;
    comboBox->setEnabled(m_nDelType == 1);
}

// Closes before it emits, so a receiver that opens another window does not do so behind this modal
// one. With group "B" and target "A" it sends 1, "B", "A" when moving, and 0, "B" and an empty
// name when deleting all.
void DeleteEmoGroupWidget::slot_getDelInfo()
{
    const QString saveGroup = m_nDelType == 0 ? QString() : comboBox->currentText();
    close();
    emit signal_delEmoGroup(m_nDelType, m_strDelGroup, saveGroup);
}

// Qt sends LanguageChange when a translator is installed or removed; the texts are then set again
// without rebuilding the form.
void DeleteEmoGroupWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateForm();
    QWidget::changeEvent(event);
}

// The area starts at x 3, past the left margin of the back layout, and reaches 10 below the height
// of the title. A title 300 wide and 30 high gives x 3 to 303 and y 0 to 40. The size is read at
// each press, so it follows the title's current size.
void DeleteEmoGroupWidget::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(this, event, QRect(3, 0, title.titleWidget->width(), title.titleWidget->height() + 10));
    QWidget::mousePressEvent(event);
}

// The three mouse handlers share m_drag and must all forward to it, or a drag would lack its start
// or its end.
void DeleteEmoGroupWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void DeleteEmoGroupWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
