<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en">
<context>
    <name>AVMsgBox</name>
    <message>
        <source>接受</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Decline</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>refuse</source>
        <translation>Decline</translation>
    </message>
    <message>
        <source>inviteYouTo</source>
        <translation> invites you to the meeting: %1</translation>
    </message>
    <message>
        <source>inviteYouWatchLive</source>
        <translation>%1 invites you to watch a live meeting</translation>
    </message>
    <message>
        <source>liveStreamMeetingInvite</source>
        <translation>Live meeting viewing invitation</translation>
    </message>
    <message>
        <source>livingmeetinginvite</source>
        <translation>Live meeting invitation</translation>
    </message>
    <message>
        <source>videoconfinvite</source>
        <translation>Video conference invitation</translation>
    </message>
    <message>
        <source>audioconfinvite</source>
        <translation>Audio conference invitation</translation>
    </message>
    <message>
        <source>confInvite</source>
        <translation>Conference invitation</translation>
    </message>
    <message>
        <source>audioCall</source>
        <translation>an audio call</translation>
    </message>
    <message>
        <source>videoCall</source>
        <translation>a video call</translation>
    </message>
</context>
<context>
    <name>ActivityWidget</name>
    <message>
        <source>ActivityWidget</source>
        <translation>Activity</translation>
    </message>
</context>
<context>
    <name>AndroidMsg</name>
    <message>
        <source>其它终端</source>
        <translation>Other terminal</translation>
    </message>
    <message>
        <source>通过手机客户端</source>
        <translation>Via the mobile client</translation>
    </message>
    <message>
        <source>若非本人操作，请</source>
        <translation>If this was not you, please</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>change your password</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>login</source>
        <translation>logged in</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>went offline</translation>
    </message>
    <message>
        <source>otherterminal</source>
        <translation>Other terminal</translation>
    </message>
    <message>
        <source>mobileclient</source>
        <translation>Via the mobile client</translation>
    </message>
    <message>
        <source>nomyoperation</source>
        <translation>If this was not you, please</translation>
    </message>
    <message>
        <source>changpassword</source>
        <translation>change your password</translation>
    </message>
</context>
<context>
    <name>BaseDialogEx</name>
    <message>
        <source>提示信息</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>备注名：</source>
        <translation>Remark name:</translation>
    </message>
    <message>
        <source>回复内容(100字以内)：</source>
        <translation>Reply (up to 100 characters):</translation>
    </message>
    <message>
        <source>不再提醒</source>
        <translation>Don't remind me again</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>copymailAddressSuccess</source>
        <translation>Mail address copied</translation>
    </message>
    <message>
        <source>copyMailAddressFail</source>
        <translation>Could not copy the mail address, please try again</translation>
    </message>
</context>
<context>
    <name>BiuMsgBox</name>
    <message>
        <source>BiuMsgBox</source>
        <translation>Urgent message</translation>
    </message>
    <message>
        <source>标记为已读</source>
        <translation>Mark as read</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>read</source>
        <translation>View</translation>
    </message>
    <message>
        <source>duuQuickRead</source>
        <translation>Quick read</translation>
    </message>
    <message>
        <source>duuTagAsRead</source>
        <translation>Mark as read</translation>
    </message>
    <message>
        <source>newReceiveBiu</source>
        <translation> sent you an urgent message</translation>
    </message>
    <message>
        <source>voiceAudio</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>pic</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>file</source>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>CLineEditEx</name>
    <message>
        <source>inputtamzopass</source>
        <translation>Enter your password</translation>
    </message>
</context>
<context>
    <name>CQuickMsgNoticeWidget</name>
    <message>
        <source>response</source>
        <translation>Reply</translation>
    </message>
</context>
<context>
    <name>CSearchLineEditEx</name>
    <message>
        <source>inputtamzopass</source>
        <translation>Enter your password</translation>
    </message>
</context>
<context>
    <name>CSessionGroupData</name>
    <message>
        <source>会话分组</source>
        <translation>Chat groups</translation>
    </message>
</context>
<context>
    <name>CTextEditEx</name>
    <message>
        <source>cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>duplicate</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>allSelect</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>CWaitLoading</name>
    <message>
        <source>waitWindow</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在修复，请耐心等待...</source>
        <translation>Repairing, please wait...</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CircleClass</name>
    <message>
        <source>Circle</source>
        <translation>Colleague circle</translation>
    </message>
</context>
<context>
    <name>ComboboxEx</name>
    <message>
        <source>notaddnewreply</source>
        <translation>You can add at most 10 quick replies</translation>
    </message>
    <message>
        <source>addnewreply</source>
        <translation>Add a new reply</translation>
    </message>
</context>
<context>
    <name>EnterpriseAgreement</name>
    <message>
        <source>disagreed</source>
        <translation>Disagree</translation>
    </message>
    <message>
        <source>agree</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>enterpriseRegister</source>
        <translation>Register a company</translation>
    </message>
    <message>
        <source>pellowTermsOfService</source>
        <translation>Terms of Service</translation>
    </message>
</context>
<context>
    <name>EnterpriseRegister</name>
    <message>
        <source>enterpriseRegister</source>
        <translation>Register a company</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>enterpriseName</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>inputEnterpriseName</source>
        <translation>Enter the company name</translation>
    </message>
    <message>
        <source>enterpriseNameTip</source>
        <translation>4 to 50 characters, as on the business licence</translation>
    </message>
    <message>
        <source>enterpriseForShort</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>pleaseInputTeamName</source>
        <translation>Enter the short name</translation>
    </message>
    <message>
        <source>enterpriseForShortTip</source>
        <translation>2 to 11 letters or digits; it becomes the company code</translation>
    </message>
    <message>
        <source>companyScale</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>companyLocation</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>industry</source>
        <translation>Industry</translation>
    </message>
    <message>
        <source>checkPassword</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>inputPellowLoginPassword</source>
        <translation>Enter your login password</translation>
    </message>
    <message>
        <source>verifyPellowLoginPassword</source>
        <translation>Your login password confirms who you are</translation>
    </message>
    <message>
        <source>pleaseReadAndAgreeFirst</source>
        <translation>Please read and accept the </translation>
    </message>
    <message>
        <source>agreed</source>
        <translation>Accepted: </translation>
    </message>
    <message>
        <source>pellowTermsOfService</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>registerSuccess</source>
        <translation>Company registered</translation>
    </message>
    <message>
        <source>beEnterpriseManagerTip</source>
        <translation>You are now the company's administrator</translation>
    </message>
    <message>
        <source>youCanLogin</source>
        <translation>You can use the</translation>
    </message>
    <message>
        <source>enterpriseManageBackground</source>
        <translation>admin console</translation>
    </message>
    <message>
        <source>manageEnterpriseInformation</source>
        <translation>to manage it</translation>
    </message>
    <message>
        <source>enterpriseNameFormRule</source>
        <translation>Only ideographs, letters, digits and </translation>
    </message>
    <message>
        <source>form</source>
        <translation> are allowed</translation>
    </message>
    <message>
        <source>enterpriseForShortRule</source>
        <translation>Only letters and digits are allowed</translation>
    </message>
    <message>
        <source>mustInputField</source>
        <translation>This field is required</translation>
    </message>
    <message>
        <source>inputNormalEnterpriseNameLengthString</source>
        <translation>The name needs 4 to 50 characters</translation>
    </message>
    <message>
        <source>inputNormalEnterpriseForShortLengthString</source>
        <translation>The short name needs 2 to 11 characters</translation>
    </message>
    <message>
        <source>checkPasswordError</source>
        <translation>Wrong password, please try again</translation>
    </message>
    <message>
        <source>pleaseClickForgetPasswordAndRelogin</source>
        <translation>Please reset your password with &quot;Forgot password&quot; and sign in again</translation>
    </message>
</context>
<context>
    <name>ErrorMessage</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>回复内容(100字以内)：</source>
        <translation>Reply (up to 100 characters):</translation>
    </message>
    <message>
        <source>组名：</source>
        <translation>Group name:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>yourPickMsgHotKeyUsedAndRevise</source>
        <translation>Your hot key for picking up messages is already in use; change it </translation>
    </message>
    <message>
        <source>makeSureFunction</source>
        <translation>so that the function works. </translation>
    </message>
    <message>
        <source>yourScreenCutHotKeyUsedAndRevise</source>
        <translation>Your screenshot hot key is already in use; change it </translation>
    </message>
    <message>
        <source>yourHotKeyUsedAndRevise</source>
        <translation>Your hot key is already in use; change it </translation>
    </message>
    <message>
        <source>makeSureCanBeUsed</source>
        <translation>so that it can be used. </translation>
    </message>
    <message>
        <source>modifyhotkey</source>
        <translation>Change hot key</translation>
    </message>
    <message>
        <source>period</source>
        <translation>.</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>lookupHistoryMsg</source>
        <translation>view message history</translation>
    </message>
    <message>
        <source>readrecord</source>
        <translation>View records</translation>
    </message>
    <message>
        <source>tagsevenwords</source>
        <translation>A tag has at most 7 Chinese characters</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>inputkeyword</source>
        <translation>Please enter a keyword</translation>
    </message>
    <message>
        <source>tagcannotspace</source>
        <translation>The tag cannot be empty</translation>
    </message>
</context>
<context>
    <name>FaceDetectLoginAgreement</name>
    <message>
        <source>return</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>personalRegister</source>
        <translation>Personal registration</translation>
    </message>
    <message>
        <source>userUseAgreement</source>
        <translation>Face login terms</translation>
    </message>
</context>
<context>
    <name>FileMsgBox</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>Receive</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>saveas</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>muc</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>uploadedDiscussGroupShareFile</source>
        <translation>uploaded a shared group file</translation>
    </message>
    <message>
        <source>sendCloudFile</source>
        <translation>sent a cloud file</translation>
    </message>
    <message>
        <source>sendDiscussGroupFile</source>
        <translation>sent a group file</translation>
    </message>
    <message>
        <source>sendYouCloudFile</source>
        <translation>sent you a cloud file</translation>
    </message>
    <message>
        <source>sendYouFile</source>
        <translation>sent you a file</translation>
    </message>
    <message>
        <source>receive</source>
        <translation>Receive</translation>
    </message>
</context>
<context>
    <name>HotLabel</name>
    <message>
        <source>modifyhotkey</source>
        <translation>Change hot key</translation>
    </message>
</context>
<context>
    <name>HttpFaceDetect</name>
    <message>
        <source>netLinkTimeout</source>
        <translation>Network connection timed out</translation>
    </message>
</context>
<context>
    <name>InputBox</name>
    <message>
        <source>getVerifyCode</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>InputBox</source>
        <translation>Input box</translation>
    </message>
    <message>
        <source>second</source>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>LaterMsgBox</name>
    <message>
        <source>LaterMsgBox</source>
        <translation>Handle later</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>remind</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>imedateDo</source>
        <translation>Handle now</translation>
    </message>
    <message>
        <source>LaterView</source>
        <translation>View later</translation>
    </message>
    <message>
        <source>youHaveUnfinishMsg</source>
        <translation>You have %1 messages to handle later</translation>
    </message>
</context>
<context>
    <name>ListV</name>
    <message>
        <source>addnewreply</source>
        <translation>Add a new reply</translation>
    </message>
    <message>
        <source>notaddnewreply</source>
        <translation>You can add at most 10 quick replies</translation>
    </message>
    <message>
        <source>cannotadd</source>
        <translation>Limit reached, cannot add more</translation>
    </message>
    <message>
        <source>edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>discard</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>ListvDelegate</name>
    <message>
        <source>addnewreply</source>
        <translation>Add a new reply</translation>
    </message>
    <message>
        <source>notaddnewreply</source>
        <translation>You can add at most 10 quick replies</translation>
    </message>
</context>
<context>
    <name>LiveAppointTip</name>
    <message>
        <source>Receive</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>remind</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>startLive</source>
        <translation>Start live</translation>
    </message>
    <message>
        <source>donotStartYet</source>
        <translation>Not yet</translation>
    </message>
    <message>
        <source>startmeeting</source>
        <translation>Start meeting</translation>
    </message>
    <message>
        <source>yourscheduledLiveToTime</source>
        <translation>Your scheduled live broadcast starts at %1</translation>
    </message>
    <message>
        <source>meetingappointedsubjectouttime</source>
        <translation>Your scheduled meeting starts at %1</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>isOfflinePleaseLogin</source>
        <translation>You are offline. Please sign in and try again</translation>
    </message>
    <message>
        <source>xpnotsupportTelvo</source>
        <translation>This operating system does not support this function</translation>
    </message>
    <message>
        <source>functionclose</source>
        <translation>This function is turned off</translation>
    </message>
</context>
<context>
    <name>LoadingMaskWidget</name>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>loading</source>
        <translation>Loading...</translation>
    </message>
</context>
<context>
    <name>MyLabel</name>
    <message>
        <source>duplicate</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>selectAll</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>NoticeWidget</name>
    <message>
        <source>该投票已删除</source>
        <translation>This vote has been deleted</translation>
    </message>
</context>
<context>
    <name>NoticeWidgetWithIcon</name>
    <message>
        <source>NoticeWidgetWithIcon</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>ThemeGreen</source>
        <translation>Fresh green</translation>
    </message>
    <message>
        <source>ThemeBlue</source>
        <translation>Sky blue</translation>
    </message>
    <message>
        <source>ThemeGrey</source>
        <translation>Classic grey</translation>
    </message>
    <message>
        <source>pellow</source>
        <translation>Pellow</translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>thedaybeforeyesterday</source>
        <translation>The day before yesterday</translation>
    </message>
    <message>
        <source>lgToday</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>pellowShowName</source>
        <translation>Pellow</translation>
    </message>
    <message>
        <source>groupNameNewFriend</source>
        <translation>New friends</translation>
    </message>
    <message>
        <source>groupNameFrequenceContacters</source>
        <translation>Frequent contacts</translation>
    </message>
    <message>
        <source>service</source>
        <translation>Service accounts</translation>
    </message>
    <message>
        <source>liveConfNotice</source>
        <translation>Live meeting notices</translation>
    </message>
    <message>
        <source>groupNameRoomNotice</source>
        <translation>Group notices</translation>
    </message>
    <message>
        <source>groupNameconfNotice</source>
        <translation>Meeting notices</translation>
    </message>
    <message>
        <source>systemNotice</source>
        <translation>System notices</translation>
    </message>
    <message>
        <source>classicemotion</source>
        <translation>Classic</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>pearlemotion</source>
        <translation>Pearl</translation>
    </message>
    <message>
        <source>tarnarriveemotion</source>
        <translation>Tarn arrives</translation>
    </message>
    <message>
        <source>mowtremotion</source>
        <translation>Mowtr</translation>
    </message>
    <message>
        <source>smalltarnemotion</source>
        <translation>Little Tarn</translation>
    </message>
    <message>
        <source>tvemojiemotion</source>
        <translation>TV emoji</translation>
    </message>
    <message>
        <source>selfDefine</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>unsupportedMessage</source>
        <translation>[Message type not supported here; view it on your phone]</translation>
    </message>
    <message>
        <source>agreed</source>
        <translation>Agreed</translation>
    </message>
    <message>
        <source>disagreed</source>
        <translation>Declined</translation>
    </message>
    <message>
        <source>rejected</source>
        <translation>Rejected</translation>
    </message>
    <message>
        <source>approved</source>
        <translation>Approved</translation>
    </message>
    <message>
        <source>pellowemotion</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>addExpressSucc6M</source>
        <translation>Added %1 emoticons; %2 over 6 MB not added</translation>
    </message>
    <message>
        <source>addExpressSuccExist6MHasFailure</source>
        <translation>Added %1; %2 failed; %3 over 6 MB not added</translation>
    </message>
    <message>
        <source>addExpressSuccExist6M</source>
        <translation>Added %1; %2 already there; %3 over 6 MB not added</translation>
    </message>
    <message>
        <source>addExpressSuccExistFail6M</source>
        <translation>Added %1; %2 already there; %3 failed; %4 over 6 MB not added</translation>
    </message>
    <message>
        <source>emoAlreadyAdd</source>
        <translation>Added %1 emoticons</translation>
    </message>
    <message>
        <source>successAndFailToAddExpression</source>
        <translation>Added %1 emoticons; %2 failed</translation>
    </message>
    <message>
        <source>successaddAndExistofExpression</source>
        <translation>Added %1 emoticons; %2 already there</translation>
    </message>
    <message>
        <source>expressAddSomeSuccessExsit</source>
        <translation>Added %1; %2 already there; %3 failed</translation>
    </message>
    <message>
        <source>emoSizeMaxTip</source>
        <translation>; the group is now full</translation>
    </message>
    <message>
        <source>emoGrpMaxSize</source>
        <translation>This group is full (500 emoticons)</translation>
    </message>
    <message>
        <source>addExpressFailExist6M</source>
        <translation>Nothing added: %1 already there, %2 over 6 MB</translation>
    </message>
    <message>
        <source>addExpressFail6M</source>
        <translation>Nothing added: %1 over 6 MB</translation>
    </message>
    <message>
        <source>expressFailSomeExist</source>
        <translation>Nothing added: %1 already there</translation>
    </message>
    <message>
        <source>failToAddExpression</source>
        <translation>Failed to add emoticons</translation>
    </message>
    <message>
        <source>emotion</source>
        <translation>Emoticon</translation>
    </message>
    <message>
        <source>exportExpressFail</source>
        <translation>Failed to export the emoticon pack</translation>
    </message>
</context>
<context>
    <name>QuickMsgNoticeWidget</name>
    <message>
        <source>回复</source>
        <translation>Reply</translation>
    </message>
</context>
<context>
    <name>RequestListDelegate</name>
    <message>
        <source>microsoftyahei</source>
        <translation>Noto Sans CJK SC</translation>
    </message>
</context>
<context>
    <name>SipPhoneMsgBox</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Decline</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Receive</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>listen</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>requestcall</source>
        <translation> is calling you</translation>
    </message>
    <message>
        <source>callingtip</source>
        <translation>Incoming voice call</translation>
    </message>
    <message>
        <source>accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>refuse</source>
        <translation>Decline</translation>
    </message>
    <message>
        <source>read</source>
        <translation>View</translation>
    </message>
</context>
<context>
    <name>SmallMsgBox</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>消息盒子</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>取消闪烁</source>
        <translation>Stop flashing</translation>
    </message>
    <message>
        <source>查看全部</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>muc</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>customer</source>
        <translation>Service desk</translation>
    </message>
    <message>
        <source>service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>messageBox</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>cancelFlicker</source>
        <translation>Stop flashing</translation>
    </message>
    <message>
        <source>readAll</source>
        <translation>Read all</translation>
    </message>
</context>
<context>
    <name>SysMessage</name>
    <message>
        <source>通知</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>notify</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SystemTrayManager</name>
    <message>
        <source>online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>leave</source>
        <translation>Away</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>openMainPanel</source>
        <translation>Open main window</translation>
    </message>
    <message>
        <source>openlogindialog</source>
        <translation>Open sign-in window</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>changeUser</source>
        <translation>Switch account</translation>
    </message>
    <message>
        <source>user</source>
        <translation>User: </translation>
    </message>
    <message>
        <source>status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>TermsDialog</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>UserTipWidget</name>
    <message>
        <source>pellowTip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>currentNetCannotUsed</source>
        <translation>The network cannot be used now, please try again later</translation>
    </message>
    <message>
        <source>enterpriseNameHasRegistered</source>
        <translation>This company name is already registered</translation>
    </message>
    <message>
        <source>enterpriseForShortHasRegistered</source>
        <translation>This short name is already registered</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ImageExportDialog</name>
    <message>
        <source>ImageExportDialog</source>
        <translation>Export emoticon pack</translation>
    </message>
    <message>
        <source>导出表情包</source>
        <translation>Export emoticon pack</translation>
    </message>
    <message>
        <source>正在导出表情包</source>
        <translation>Exporting emoticon pack</translation>
    </message>
    <message>
        <source>exportExpressPacket</source>
        <translation>Export emoticon pack</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>deriveMsgRecordTip</source>
        <translation>Exporting, please wait...</translation>
    </message>
</context>
<context>
    <name>GuidePage</name>
    <message>
        <source>linkpage</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>VNCMsgBox</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Receive</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Refuse</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>requestremote</source>
        <translation>asks for remote assistance</translation>
    </message>
    <message>
        <source>remotetip</source>
        <translation>Remote assistance</translation>
    </message>
    <message>
        <source>read</source>
        <translation>View</translation>
    </message>
    <message>
        <source>accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>refuse</source>
        <translation>Refuse</translation>
    </message>
</context>
</TS>