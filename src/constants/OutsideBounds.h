#pragma once

// Bounds on what the service and peers send: each caps how much of an outside list or text
// a reader hands on or a view takes, whatever the sender claims. All of them live here.
namespace OutsideBounds {

// Votes per page of the vote centre: what it asks for, and the most cards one list answer
// builds (a card costs a whole form; the centre pages on by scrolling).
constexpr int kVotesPerPage = 20;

// Characters of an option title an option row lays out: the composer takes 30, and the
// widest row shows well under 200 on its one line.
constexpr int kVoteOptionTitleChars = 200;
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

} // namespace OutsideBounds
