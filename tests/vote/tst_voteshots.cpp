/*
 * Builds three vote widgets from fixture data and passes each to WindowShots::shoot, whose result
 * has to be true. initTestCase runs first: it moves to the installed folder, prepares the context
 * and reads the environment, and the folder it leaves in m_shots goes along with every picture.
 * The tests share nothing else, as each makes its own widget on the stack.
 */
#include "VoteFixture.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "vote/VoteInfoWidget.h"
#include "vote/VoteItemListWidget.h"
#include "vote/VoteOptionDetail.h"

#include "WindowShots.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes a
// picture of a word-vote card with results, a picture-vote grid and the voters panel;
// without it the test only checks that each paints.
class TestVoteShots : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    LoginUserInfo m_login;
    QTranslator m_translator;
    QTemporaryDir m_files;
    QString m_shots;

    void shoot(QWidget* widget, const QString& name) { QVERIFY(WindowShots::shoot(widget, m_shots, name)); }

private slots:
    void initTestCase()
    {
        // The translation file below is named by a relative path, so the folder has to change
        // before the load.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        VoteFixture::setUpContext(m_context, m_login, m_files.path());
        const QString language = qEnvironmentVariable("VEMBRO_SHOT_LANGUAGE", QStringLiteral("zh_CN"));
        if (m_translator.load(QStringLiteral("Resources/Language/IM_%1.qm").arg(language)))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }
    // The context is a member of this object, so the global pointer to it is cleared while it
    // still exists.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void wordVoteWithResults()
    {
        VoteInfoData vote = VoteFixture::vote(QStringLiteral("me"));
        vote.voteType = 2;
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        card.showContent();
        card.findChild<VoteItemListWidget*>()->slot_OptionSelect(QStringLiteral("o2"));
        card.show();
        shoot(&card, QStringLiteral("VoteInfoWidget-word"));
    }

    void pictureGrid()
    {
        VoteInfoData vote = VoteFixture::vote();
        vote.voteSubType = 1;
        vote.voteResType = 1;
        // This title is long on purpose: the picture then shows how a tile wraps it.
        vote.options << VoteFixture::option(QStringLiteral("o4"), QStringLiteral("一个很长很长的选项标题，要折成两行"), 0,
                                            QStringLiteral("0"));
        VoteItemListWidget grid;
        grid.initOptionList(vote, true, true);
        grid.slot_OptionSelect(QStringLiteral("o1"));
        grid.show();
        shoot(&grid, QStringLiteral("VoteItemListWidget-pictures"));
    }

    void votersPanel()
    {
        QWidget host;
        host.resize(600, 420);
        auto* panel = new VoteOptionDetail(&host);
        panel->setOptionInfo(QStringLiteral("v1"), VoteFixture::option(QStringLiteral("o1"), QStringLiteral("面条"), 40),
                             false);
        panel->showFirstPage(true, VoteFixture::voters(1, 40), 200);
        // The panel is a child, so it shows only inside a shown host. Its position counts from the
        // host's corner, and the host is what gets shot.
        host.show();
        panel->show();
        panel->move(40, 30);
        shoot(&host, QStringLiteral("VoteOptionDetail"));
    }
};

QTEST_MAIN(TestVoteShots)
#include "tst_voteshots.moc"
