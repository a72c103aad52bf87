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

} // namespace OutsideBounds
