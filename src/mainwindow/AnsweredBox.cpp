/*
 * Opens a box and passes its answer on once, whether it comes from the user or from the runner.
 */
#include "mainwindow/AnsweredBox.h"

#include "ctrls/BaseDialogEx.h"

#include <QPointer>

#include <memory>
#include <utility>

void openAnswered(BaseDialogEx* box, const BoxRunner& runner, BoxAnswered answered)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto over = std::make_shared<bool>(false);
    QObject::connect(box, &QDialog::finished, box, [box, over, answered = std::move(answered)](int result) {
        if (std::exchange(*over, true))
            return;
        if (answered)
            answered(box, result);
    });
    box->open();
    if (!runner)
        return;
    const QPointer<BaseDialogEx> alive(box);
    const int result = runner(box);
    // The runner may have closed or deleted the box itself, so its result counts only while the
    // box exists unanswered.
    if (alive && !*over)
        box->done(result);
}
