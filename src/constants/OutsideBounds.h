#pragma once

#include <QtGlobal>

// Bounds on what the service and peers send: each caps how much of an outside list or text
// a reader hands on or a view takes, whatever the sender claims. All of them live here.
namespace OutsideBounds {

// Votes per page of the vote centre: what it asks for, and the most cards one list answer
// builds (a card costs a whole form; the centre pages on by scrolling).
constexpr int kVotesPerPage = 20;

// Characters of an option title an option row lays out: the composer takes 30, and the
// widest row shows well under 200 on its one line.
constexpr int kVoteOptionTitleChars = 200;
// Option rows (or picture tiles) of a vote card's page built in one turn of the event loop,
// the next ones in the turns after: about what an unfolded card shows before it is scrolled.
constexpr int kVoteOptionRowsPerTurn = 10;
// Characters of a vote's title a card or window lays out: the composer takes 60, and the
// title's line shows well under 200.
constexpr int kVoteTitleChars = 200;
// Characters of an option's percentage shown beside its count: "100.00" and a sign at most.
constexpr int kVotePercentChars = 8;
// Lines of a picture option's title under its picture: its label is two lines high.
constexpr int kVotePictureTitleLines = 2;
// Characters of a launcher's name the vote card lays out: its place in the summary row
// shows far fewer.
constexpr int kVoteLauncherNameChars = 100;

// Voter pages (1,000 voters each) the voters panel loads for one option, asked one after
// another: 50,000 voters is more than any company's vote, while the count the service
// claims can be anything.
constexpr int kVoterPages = 50;

// Characters of a saved moments post's text the program keeps: the opened post folds at a few
// hundred and shows the rest on request, and a post written in the composer is far shorter;
// 20,000 keeps any real post whole while its faces and links stay a moment's conversion.
constexpr int kMomentsPostChars = 20000;
// Characters of a saved text a favorites row converts: its three lines show under 700 (one per
// pixel of a 225-pixel line), and links and mention or topic tokens shrink when converted.
constexpr int kFavoriteRowChars = 2000;

// Characters of a peer's urgent text or reply the urgent box takes before any conversion:
// its one line shows at most 700 px (about 700 characters), and mention markup shrinks.
constexpr int kUrgentTextChars = 2000;
// Mentions of one reply whose names the urgent box looks up: 64 of the shortest ("@" and one
// character) are wider than its 700 px line; the rest show the text their markup carries.
constexpr int kUrgentMentionLookups = 64;
// Characters of a mentioned person's name the urgent box takes: its line shows far fewer.
constexpr int kUrgentMentionNameChars = 100;
// Voice, picture and file marks the urgent box makes: 32 of the shortest ("[pic]") are wider
// than its 700 px line.
constexpr int kUrgentMarks = 32;
// Urgent messages (and reply mentions, and duu messages) kept waiting behind the one box of
// their kind: a colleague's burst or a backlog at sign-in is read one by one, and a user
// works through far fewer; past it the oldest waiting is let go (the message stays in its chat).
constexpr int kUrgentWaitingMessages = 100;

// Packets of the user's own list the picker's sync keeps (ids of the answer and of the stored
// mark alike): each costs a button in the picker's bar and, when new, one detail request in
// turn; a user adds a few dozen at most.
constexpr int kOwnEmojiPackets = 200;
// Steps of the picker's sync plan made in one event-loop turn: a stored id is walked twice (a
// step each), a listed one costs three (read from its packet, kept, looked up). An ordinary
// sync, twenty stored and twenty listed, is one turn; the bound's 200 and 200 take ten.
constexpr int kOwnEmojiSyncStepsPerTurn = 100;
// Packets of the service's list the "Add emojis" window keeps; it builds their rows
// kEmojiPacketRowsPerTurn at a time as they scroll into view (about seven show at once).
constexpr int kEmojiPacketRows = 1000;
constexpr int kEmojiPacketRowsPerTurn = 30;
// Emojis a packet's page shows and fetches thumbnails for: 25 rows of its four-column grid,
// where a packet holds a few dozen.
constexpr int kEmojiPacketPageEmojis = 100;
// Entries of an emoticon zip an import reads, refused ones included: a group's own export
// holds at most 501 (500 pictures and the list), four times that leaves room for folders and
// stray files; beyond this the import stops and says so (each entry costs a read and a check).
constexpr int kZipImportEntries = 2000;
// Bytes an emoticon zip's entries inflate to, in all (each entry also has the picture bound):
// a group's 500 pictures are well under it; a zip of a few KB that inflates to gigabytes
// stops here and says so.
constexpr qint64 kZipImportInflatedBytes = 256LL * 1024 * 1024;
// Entries an import inflates the head of before it tells a picture from other bytes.
constexpr int kZipImportHeadBytes = 64 * 1024;
// Refused entries in a row, each of which cost at least a head's read, after which the import
// stops and says so: a zip of such entries is no export of a group.
constexpr int kZipImportRefusedRun = 20;

// ---- Readers of service answers: elements and characters one reading hands on. A list
// request keeps the page it asked; these bound lists its caller does not page. ----

// Options of one vote a reader keeps, and a vote card keeps of what it is handed: the composer
// makes at most 50; twice that leaves room.
constexpr int kVoteOptions = 100;
// Emojis of one packet a detail or an add reads (stored, and fetched for the picker): packets
// hold a few dozen; 500 is ten times the largest the service offers. Its page shows fewer
// (kEmojiPacketPageEmojis). The packet lists keep kOwnEmojiPackets and kEmojiPacketRows.
constexpr int kEmojisPerPacket = 500;
// Characters of a packet's introduction or description: the packet page shows two short
// lines; a written one stays under a few hundred.
constexpr int kEmojiPacketTextChars = 1000;
// Characters of a name or title a list row shows (packet, app, topic, group names): a row
// is under 700 px, one character per pixel at most.
constexpr int kServiceNameChars = 700;
// Characters of an upgrade's change log: the upgrade dialog shows it in a small scroll
// area; release notes run to a few thousand.
constexpr int kVersionChangeLogChars = 20000;
// Posts, topics, comments or notices one forum answer hands on when the call asked no count:
// the forum pages ask 10 to 20; 100 leaves room and stays one scroll of cards.
constexpr int kForumListElements = 100;
// Praises and comments carried inside one post: its card shows a line of names and a few
// comments, and opens the rest by their own paged call.
constexpr int kForumPostPraises = 200;
constexpr int kForumPostComments = 200;
// Characters of a post's "address", a JSON text of its province, city and district parsed
// apart from the answer: a real one is well under 200; a longer one is cut and left unread.
constexpr int kForumAddressChars = 1000;
// Characters of a post's "info", the JSON text of what it shares (a topic, a service message,
// a video, a vote or a link) parsed apart from the answer: a title, a short text, a picture id
// and a few links, a few hundred characters; a longer one is cut and left unread.
constexpr int kForumPostInfoChars = 8000;
// Admins of one topic: its header shows a handful of names.
constexpr int kTopicAdmins = 50;
// Topic classes, and topics in one class, of the topic square: it lays them out as tabs and
// tiles.
constexpr int kTopicClasses = 100;
constexpr int kTopicsPerClass = 500;
// Nodes (categories, folders, apps) of one workbench tree reading: the centre shows every
// app of a company as a tile, and 5,000 is beyond any catalogue; a tree's width and depth
// share this one budget.
constexpr int kWorkbenchNodes = 5000;
// Summary lines of one approval item on the to-do card: the card shows a few.
constexpr int kApprovalSummaryLines = 20;
// Pictures of one app's details: the details page shows them in one strip.
constexpr int kAppInfoPictures = 20;
// Cloud emoticons of one list answer: the service keeps at most 500 per user
// (CEmoticonManager::kCloudLimit); twice that keeps an old account's list whole.
constexpr int kCloudEmoticons = 1000;
// People the user follows, or marks on sessions, in one answer: each is an id the main
// window looks up; 5,000 is the largest contact list a company has.
constexpr int kConcernPeople = 5000;
// Groups and their members of one roster or outside-friend list answer: the list is stored,
// not shown, and 50,000 is more friends and groups than any user keeps.
constexpr int kRosterEntries = 50000;
// Elements (departments and employees) of one organisation answer, over its whole tree: the
// org browser lists them, and 20,000 is more than the largest department with its subtree.
constexpr int kOrgTreeNodes = 20000;
// Presence entries of one user: one per signed-in client (PC, mobile, web and the like).
constexpr int kPresenceEntries = 16;
// Sub-owners of one group: a group names a handful of admins.
constexpr int kGroupSubOwners = 100;
// Reminders of one answer: the reminder page builds a page per reminder, and a user has a
// birthday, a hire anniversary and a few events.
constexpr int kReminders = 100;
// Companies one mobile number belongs to: the company chooser lists them; no account has
// more than a handful, and 1,000 is the cap this reader always had.
constexpr int kCompaniesPerMobile = 1000;
// Members one stored group event names, or people one message mentions: a group holds a few
// thousand at most.
constexpr int kMessageMembers = 5000;
// Stored messages of a session one history answer hands on when the call named no sequence
// ranges: the service then sends its latest page, a few dozen.
constexpr int kUnrangedServerMessages = 1000;
// Entries of a list the caller shows whole and does not page (the workbench's tasks, roles
// and app search hits, client settings, outside-contact search hits, a user's labels, a
// group's shared files): each becomes a row, a tile or a setting, and 2,000 is beyond any
// real company's list.
constexpr int kServiceListElements = 2000;

// Pictures an opened saved item (a service-mix message, a saved rich text) places and fetches:
// its page shows a handful per screen, and a message written by a person holds far fewer.
constexpr int kOpenedItemPictures = 100;
// Characters of an opened saved text (or a service-mix message's text) converted for its
// page: some 50 screens of reading; the rest is cut before any conversion.
constexpr int kOpenedTextChars = 100000;
// Face codes of an opened text that become pictures: each becomes a tag of some 200
// characters, so a text of codes alone would grow fifty-fold; later codes stay as written.
constexpr int kOpenedTextFaces = 1000;
// Characters of an opened saved text converted in one turn of the event loop: the first piece
// shows at once and each later turn adds the next; about a screen of the page, and about what
// an ordinary message costs to convert.
constexpr int kOpenedPieceChars = 1000;
// Pictures an opened saved rich text places (and fetches) in one turn: a screen shows a few.
constexpr int kOpenedPiecePictures = 4;
// Characters a piece's end moves back or on to fall between words or markup tokens, so no face
// code, mention, link or picture mark is split; a stretch with no such place stays whole.
constexpr int kOpenedPieceEdgeChars = 64;
// Characters of each line of a saved chat record's preview (its first four messages) read from
// a message's body, before any conversion: the record card is no wider than a favorites row
// (249 px) and a line shows at most one character per pixel before it is elided.
constexpr int kRecordPreviewChars = 250;
// Picture marks a preview line names (and pictures it reads of its body's list): each label
// ("[图片]") is over 20 px wide, so no more fit on the line.
constexpr int kRecordPreviewPictures = kRecordPreviewChars / 20;

// Reminder pages one showing builds (or fetches the picture of): each is a full window page,
// and a person has a birthday, an anniversary and a few company events; the rest of the
// service's list waits for a later showing.
constexpr int kReminderPages = 10;

// Downloads one view runs at the same time for an outside list (ViewDownloads): each holds a
// socket and its target's lock file while it runs; four keep a page of pictures coming in
// steadily, and the rest wait their turn.
constexpr int kViewDownloadsAtOnce = 4;

// ---- The gate of service answers (AnswerGate, ServiceJson::parseBounded). ----

// Values (objects, arrays, texts, numbers, flags, nulls) one answer may hold before it is
// parsed: the largest real answer, a department of 20,000 people at 15 values each, is
// 300,000; past this an answer fails its call unparsed (1,000,000 values cost about 10 s and
// 360 MB to build).
constexpr qint64 kAnswerValues = 500000;
// Nesting of one answer: real answers nest under ten deep, department trees a few dozen;
// the parser and the readers that recurse stay far from the stack's end.
constexpr int kAnswerDepth = 128;
// A compressed answer that inflates past kAnswerInflationFloor bytes and past this many
// times its size on the wire is a bomb: JSON inflates 5 to 30 times, and 2 KB of gzip make
// 2 MB of "1,1,1". It is refused while it inflates (on the GUI thread), before any parse.
constexpr int kAnswerInflationRatio = 100;
// Bytes a compressed answer may inflate to whatever its ratio: small answers cost nothing.
constexpr qint64 kAnswerInflationFloor = 1024 * 1024;
// What the gate leaves of an answer's fields that its reader's row does not name (deny by
// default): a text of more characters is cut to this, what a label, row or line of any view can
// show; a list of more elements is cut to kAnswerListElements, the longest list a view shows
// whole and does not page. Rows name the longer fields (message
// bodies, posts, change logs, trees) with their own bounds.
constexpr int kAnswerTextChars = 4000;
constexpr int kAnswerListElements = 2000;
// Characters of a stored message's body a history answer keeps: a message written in the chat
// box is far shorter; its view cuts what it converts (kOpenedTextChars).
constexpr int kServerMessageBodyChars = 100000;
// Header lines of one answer copied to the reply its reader gets: real answers carry a few
// dozen; the rest are dropped (each copy looks the name up among those already copied).
constexpr int kAnswerHeaderLines = 200;
// Bytes of an answer that is parsed where it arrives, without a hop to the gate's threads: an
// answer this small holds at most a few thousand values, well under a millisecond to build.
constexpr int kSmallAnswerBytes = 16 * 1024;
// Bytes of answers being parsed or waiting for the gate's threads at once: one answer at the
// size limit fits; a burst of many waits its turn, none is dropped.
constexpr qint64 kAnswerBytesAtOnce = 48LL * 1024 * 1024;
// Characters of a failed answer a monitor record carries: its start tells what went wrong,
// and each record is kept in the upload store and sent whole.
constexpr int kRecordedAnswerChars = 4096;
// Characters of the object id the storage service names an upload by: it goes into the log,
// the callback and the message; storage keys are at most 1,024 bytes.
constexpr int kStorageObjectIdChars = 1024;

} // namespace OutsideBounds
