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
    <name>AddCompanyMemberWidget</name>
    <message>
        <source>AddCompanyMemberWidget</source>
        <translation>Add company members</translation>
    </message>
    <message>
        <source>添加企业成员</source>
        <translation>Add company members</translation>
    </message>
    <message>
        <source>验证手机号</source>
        <translation>Verify your mobile number</translation>
    </message>
    <message>
        <source>请输入发送至%1的6位验证码，5分钟有效，如未收到，请尝试重新获取验证码。</source>
        <translation>Enter the 6-digit code sent to %1. It is valid for 5 minutes; if it does not arrive, ask for a new one.</translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation>Enter the code</translation>
    </message>
    <message>
        <source>%1秒后可重新获取验证码。</source>
        <translation>A new code can be requested in %1 s.</translation>
    </message>
    <message>
        <source>重新获取验证码</source>
        <translation>Get a new code</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>请设置密码</source>
        <translation>Set a password</translation>
    </message>
    <message>
        <source>请设置%1的Pellow账号密码。</source>
        <translation>Set the password of the Pellow account %1.</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Enter a password</translation>
    </message>
    <message>
        <source>6-20个字符，由大小写字母、数字和符号三种及以上组合。</source>
        <translation>6 to 20 characters, with three or more of: upper case, lower case, digits, signs.</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>填写企业名称</source>
        <translation>Name your company</translation>
    </message>
    <message>
        <source>企业可以是公司，也可以是项目组或其他协作组织。请务必填写真实的名称，方便大家快速找到企业。</source>
        <translation>A company may be a firm, a project team or any other group that works together. Use its real name so that colleagues find it quickly.</translation>
    </message>
    <message>
        <source>请填写企业名称</source>
        <translation>Enter the company name</translation>
    </message>
    <message>
        <source>快把企业小伙伴都召集来Pellow吧</source>
        <translation>Invite your colleagues to Pellow</translation>
    </message>
    <message>
        <source>添加成员</source>
        <translation>Add member</translation>
    </message>
    <message>
        <source>稍后添加</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>请输入成员手机号</source>
        <translation>Member's mobile number</translation>
    </message>
    <message>
        <source>请输入成员姓名</source>
        <translation>Member's name</translation>
    </message>
    <message>
        <source>添加成功</source>
        <translation>Member added</translation>
    </message>
    <message>
        <source>可通过短信中的链接下载KorvelPellow使用</source>
        <translation>The link in the text message downloads KorvelPellow</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>继续添加</source>
        <translation>Add another</translation>
    </message>
    <message>
        <source>你的企业</source>
        <translation>Your company</translation>
    </message>
    <message>
        <source>以下为%1已加入的企业，可直接进入。</source>
        <translation>Companies that %1 has joined:</translation>
    </message>
    <message>
        <source>待审核</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>好的</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>输入企业码</source>
        <translation>Enter the company code</translation>
    </message>
    <message>
        <source>企业码是一个由字母组成的4~11位编码，可通过企业管理员获取。</source>
        <translation>The company code is 4 to 11 letters; your company's administrator has it.</translation>
    </message>
    <message>
        <source>请输入企业码</source>
        <translation>Company code</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>申请已提交</source>
        <translation>Application sent</translation>
    </message>
    <message>
        <source>管理员已经收到你的申请，正在审核！</source>
        <translation>The administrator has your application and is reviewing it.</translation>
    </message>
    <message>
        <source>等候通知</source>
        <translation>Wait for the notice</translation>
    </message>
    <message>
        <source>审核通过后，你将收到短信通知，</source>
        <translation>Once approved, you will get a text message.</translation>
    </message>
    <message>
        <source>请耐心等待。</source>
        <translation>Please wait.</translation>
    </message>
    <message>
        <source>加入成功</source>
        <translation>Joined</translation>
    </message>
    <message>
        <source>你已加入%1</source>
        <translation>You have joined %1</translation>
    </message>
    <message>
        <source>快来和小伙伴们打个招呼吧！</source>
        <translation>Say hello to your colleagues!</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>registerEnterprise</source>
        <translation>Register a company</translation>
    </message>
    <message>
        <source>addTeamMember</source>
        <translation>Add company members</translation>
    </message>
    <message>
        <source>joinCompany</source>
        <translation>Join a company</translation>
    </message>
    <message>
        <source>enterVerifiyCodeandValidfivemin</source>
        <translation>Enter the 6-digit code sent to %1. It is valid for 5 minutes; if it does not arrive, ask for a new one.</translation>
    </message>
    <message>
        <source>setPasswordForpellowAccount</source>
        <translation>Set the password of the Pellow account %1.</translation>
    </message>
    <message>
        <source>getAllPartenersToPellow</source>
        <translation>Invite your colleagues to Pellow</translation>
    </message>
    <message>
        <source>downloadTheLinkInMessage</source>
        <translation>The link in the text message downloads Pellow</translation>
    </message>
    <message>
        <source>hasJoinedAndCanenter</source>
        <translation>Companies that %1 has applied to join:</translation>
    </message>
    <message>
        <source>passwordUsedWhenAfterJoinCompany</source>
        <translation>Sign in with this password after joining.</translation>
    </message>
    <message>
        <source>verifyCodeErrorInputAgain</source>
        <translation>Wrong code, enter it again</translation>
    </message>
    <message>
        <source>hasMaximumCodesTodayTryAgainTomorrow</source>
        <translation>No more codes today; try again tomorrow</translation>
    </message>
    <message>
        <source>phoneNumError</source>
        <translation>Wrong mobile number</translation>
    </message>
    <message>
        <source>currentNetCannotUsed</source>
        <translation>The network is not available; check your settings</translation>
    </message>
    <message>
        <source>verifiyCodeIncorrecTorExpired</source>
        <translation>The code is wrong or has expired</translation>
    </message>
    <message>
        <source>passwordCannotLessAndGreater</source>
        <translation>The password must have 6 to 20 characters</translation>
    </message>
    <message>
        <source>passwordUnmatchRule</source>
        <translation>The password does not follow the rule</translation>
    </message>
    <message>
        <source>operationExpiredLogoutAndRegisterAgain</source>
        <translation>The operation has expired; sign out and register again</translation>
    </message>
    <message>
        <source>serverexception</source>
        <translation>Server error, try again later</translation>
    </message>
    <message>
        <source>inputPhoneNumberError</source>
        <translation>The mobile number is not valid</translation>
    </message>
    <message>
        <source>inputRealName</source>
        <translation>Enter a valid value</translation>
    </message>
    <message>
        <source>requestParamError</source>
        <translation>Invalid request</translation>
    </message>
    <message>
        <source>onlyAdminCanAddMember</source>
        <translation>Only administrators can add members</translation>
    </message>
    <message>
        <source>phoneNumAlreadyRegistered</source>
        <translation>This number is already registered</translation>
    </message>
    <message>
        <source>beyondEnterpriseSize</source>
        <translation>The company is full</translation>
    </message>
    <message>
        <source>addMemberExceptionTryAgain</source>
        <translation>Adding the member failed, try again</translation>
    </message>
    <message>
        <source>youHaveJoined</source>
        <translation>You have joined %1</translation>
    </message>
    <message>
        <source>youAreApplyingSureToSubmit</source>
        <translation>You are applying to join %1. Send the application?</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>netAccessFailAndCheck</source>
        <translation>Network access failed; check the network</translation>
    </message>
    <message>
        <source>systemExceptionTryAgainLater</source>
        <translation>System error, try again later</translation>
    </message>
    <message>
        <source>codeIsWrongPleaseContactAdministrator</source>
        <translation>Wrong company code; ask your administrator</translation>
    </message>
    <message>
        <source>codeHasExpiredPleaseContactAdministrator</source>
        <translation>The company code has expired; ask your administrator for a new one</translation>
    </message>
    <message>
        <source>youHaveAlreadyJoinedTheCompany</source>
        <translation>You are already a member of this company</translation>
    </message>
    <message>
        <source>return</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>AddEmoSelectWidget</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>emoGrpMaxSize</source>
        <translation>This group is full (500 emoticons)</translation>
    </message>
    <message>
        <source>newgroup</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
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
        <source>waitingCount</source>
        <translation>%1 more waiting</translation>
    </message>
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
        <source>mentionedYouInReply</source>
        <translation> mentioned you in a reply</translation>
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
    <name>CEmoticonManager</name>
    <message>
        <source>cloudImgRefused</source>
        <translation>Failed to add the cloud emoticon: %1</translation>
    </message>
    <message>
        <source>emoListSetAside</source>
        <translation>An emoticon list could not be read; it was kept as %1</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>downingCloudImg</source>
        <translation>Cloud emoticons are downloading, please delete later</translation>
    </message>
    <message>
        <source>cloudImgDeleFail</source>
        <translation>Failed to delete the cloud emoticons</translation>
    </message>
    <message>
        <source>cloudImgMoveFail</source>
        <translation>Failed to move the cloud emoticons</translation>
    </message>
    <message>
        <source>addingCloudImg</source>
        <translation>Cloud emoticons are being added, please wait</translation>
    </message>
    <message>
        <source>expressionExist</source>
        <translation>The emoticon already exists</translation>
    </message>
    <message>
        <source>cloudImgOversize</source>
        <translation>A GIF emoticon may not exceed 1 MB</translation>
    </message>
    <message>
        <source>cloudImgAddFail</source>
        <translation>Failed to add the cloud emoticon</translation>
    </message>
</context>
<context>
    <name>CImageSelect</name>
    <message>
        <source>addDiscussion</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>addEmoFail</source>
        <translation>Emoticons are being processed; the group cannot be deleted now</translation>
    </message>
    <message>
        <source>addemotion</source>
        <translation>Add emojis</translation>
    </message>
    <message>
        <source>changeGroupName</source>
        <translation>Rename group</translation>
    </message>
    <message>
        <source>clickSaveFirstExpress</source>
        <translation>Add your first emoticon</translation>
    </message>
    <message>
        <source>cloudImgBeDeleted</source>
        <translation>This emoticon has been deleted or is damaged</translation>
    </message>
    <message>
        <source>dealEmoWait</source>
        <translation>Emoticons are being processed, please wait</translation>
    </message>
    <message>
        <source>delGroup</source>
        <translation>Delete group</translation>
    </message>
    <message>
        <source>emoLoadWait</source>
        <translation>Loading emoticons, please wait...</translation>
    </message>
    <message>
        <source>exportExpressFail</source>
        <translation>Failed to export the emoticon pack</translation>
    </message>
    <message>
        <source>exportExpressPacket</source>
        <translation>Export emoticon pack</translation>
    </message>
    <message>
        <source>expressPacket</source>
        <translation>Emoticon pack</translation>
    </message>
    <message>
        <source>imageFile</source>
        <translation>Image files</translation>
    </message>
    <message>
        <source>inportExpressPacket</source>
        <translation>Import emoticon pack</translation>
    </message>
    <message>
        <source>moveBackGroup</source>
        <translation>Move back</translation>
    </message>
    <message>
        <source>moveFrontGroup</source>
        <translation>Move forward</translation>
    </message>
    <message>
        <source>newgroup</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>renameGroup</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>saveas</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>selectpic</source>
        <translation>Choose a picture</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>topPostion</source>
        <translation>Move to top</translation>
    </message>
    <message>
        <source>yourImIsOffline</source>
        <translation>You are offline; try again when connected</translation>
    </message>
</context>
<context>
    <name>CImageTable</name>
    <message>
        <source>dealEmoWait</source>
        <translation>Emoticons are being processed, please wait</translation>
    </message>
    <message>
        <source>delSelfDefineExpression</source>
        <translation>Delete all emoticons of this group?</translation>
    </message>
    <message>
        <source>emoGrpMaxSize</source>
        <translation>This group is full (500 emoticons)</translation>
    </message>
    <message>
        <source>expressDel</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>expressDelAll</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>moveemoto</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>movefirst</source>
        <translation>Move to front</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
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
    <name>CMainWindowNew</name>
    <message>
        <source>joinNetworkPoor</source>
        <translation>The network is slow. Please wait a moment and try again.</translation>
    </message>
    <message>
        <source>joinLoadFailed</source>
        <translation>Loading failed.</translation>
    </message>
    <message>
        <source>checkNewVersion</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>clickchangeskin</source>
        <translation>Click here to change the skin</translation>
    </message>
    <message>
        <source>clickopenactivity</source>
        <translation>Click here to open the activity</translation>
    </message>
    <message>
        <source>colleagueCircle</source>
        <translation>Colleague circle</translation>
    </message>
    <message>
        <source>contactButton</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>databaseRepair</source>
        <translation>Repair database</translation>
    </message>
    <message>
        <source>discovery</source>
        <translation>Discover</translation>
    </message>
    <message>
        <source>enterpriseManage</source>
        <translation>Enterprise management</translation>
    </message>
    <message>
        <source>favorite</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>ferrick</source>
        <translation>Send logs</translation>
    </message>
    <message>
        <source>forum</source>
        <translation>Forum</translation>
    </message>
    <message>
        <source>mailDisconnect</source>
        <translation>You are offline. The mailbox cannot open now; please try again later</translation>
    </message>
    <message>
        <source>mailbox</source>
        <translation>Mailbox</translation>
    </message>
    <message>
        <source>messageChat</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>more</source>
        <translation>More</translation>
    </message>
    <message>
        <source>msgManager</source>
        <translation>Message manager</translation>
    </message>
    <message>
        <source>mucsetting</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>myDesk</source>
        <translation>My desk</translation>
    </message>
    <message>
        <source>offlineretryonline</source>
        <translation>You are offline; please go online and try again</translation>
    </message>
    <message>
        <source>onlineDoc</source>
        <translation>Online documents</translation>
    </message>
    <message>
        <source>pellow</source>
        <translation>Pellow</translation>
    </message>
    <message>
        <source>pellowMeeting</source>
        <translation>Pellow meetings</translation>
    </message>
    <message>
        <source>pessamr</source>
        <translation>File assistant</translation>
    </message>
    <message>
        <source>serviceonline</source>
        <translation>Online service</translation>
    </message>
    <message>
        <source>switchBusinesses</source>
        <translation>Switch company</translation>
    </message>
    <message>
        <source>systemSetting</source>
        <translation>System settings</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>workBench</source>
        <translation>Workbench</translation>
    </message>
    <message>
        <source>accountLoginInOtherPlace</source>
        <translation>Your account signed in on another device (%1); this device is now offline.</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>leave</source>
        <translation>Away</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>offlineNotify</source>
        <translation>Signed out</translation>
    </message>
    <message>
        <source>online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>relogin</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>reloginbecauseofexpiredaccount</source>
        <translation>Your sign-in has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>accountIsLocked</source>
        <translation>Your account is locked, please contact the administrator</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>checkDatabase</source>
        <translation>Database check</translation>
    </message>
    <message>
        <source>contactadminstrator</source>
        <translation>Your account has expired, please contact the administrator</translation>
    </message>
    <message>
        <source>repairNotStarted</source>
        <translation>The database repair tool could not be started</translation>
    </message>
    <message>
        <source>restartNotStarted</source>
        <translation>The program could not be restarted, please try again later</translation>
    </message>
    <message>
        <source>sqldamage</source>
        <translation>A damaged database was found: %1. Set it aside? It is kept under a dated name beside the others, and a new, empty one takes its place. A file that proves sound on a second check is not moved.</translation>
    </message>
    <message>
        <source>sqlnormal</source>
        <translation>The databases are intact</translation>
    </message>
    <message>
        <source>sqlnotchecked</source>
        <translation>Nothing was moved or changed: a database is in use by another program and could not be checked.</translation>
    </message>
    <message>
        <source>sqlnotsetaside</source>
        <translation>No file was set aside.</translation>
    </message>
    <message>
        <source>sqlsetaside</source>
        <translation>The damaged database was kept as:
%1
A new, empty one has taken its place.</translation>
    </message>
    <message>
        <source>sqlnotexist</source>
        <translation>The database file does not exist</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>waitMonmentForDatabaseCheck</source>
        <translation>Checking the databases, please wait…</translation>
    </message>
    <message>
        <source>hotkeyConflict</source>
        <translation>Hot key conflict</translation>
    </message>
    <message>
        <source>setupwithlogin</source>
        <translation>Please sign in before opening the system settings.</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>inviteYouToTryTheBetaVersion</source>
        <translation>You are invited to try the beta version: </translation>
    </message>
    <message>
        <source>noRemindCurrentVersion</source>
        <translation>Don't remind me of this version</translation>
    </message>
    <message>
        <source>onekeyUpgrade</source>
        <translation>Upgrade now</translation>
    </message>
    <message>
        <source>update</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>updaterNotStarted</source>
        <translation>The updater could not be started, please try again later</translation>
    </message>
    <message>
        <source>loadingCloudImg</source>
        <translation>The cloud emoticons are still loading; please try again later.</translation>
    </message>
    <message>
        <source>noexistpicture</source>
        <translation>The picture no longer exists.</translation>
    </message>
    <message>
        <source>sqlrepairtool</source>
        <translation>A damaged database was found: %1. The program will close and the repair tool will start on it.</translation>
    </message>
    <message>
        <source>sqlnotreadable</source>
        <translation>Nothing was moved or changed: a database could not be opened, so it was not checked.</translation>
    </message>
    <message>
        <source>dbFileBusy</source>
        <translation>%1 is in use by another program. Close that program and check again.</translation>
    </message>
    <message>
        <source>dbFileSound</source>
        <translation>%1 proved sound on a second check and stays in use.</translation>
    </message>
    <message>
        <source>dbFileNotOpen</source>
        <translation>The program could not open %1 (%2). It keeps trying; messages are kept until then.</translation>
    </message>
    <message>
        <source>dbNoticeWalKeptAlone</source>
        <translation>%1 was missing, but its unsaved pages were still there. They are kept as %2, joined to no file, and a new, empty %1 was made.</translation>
    </message>
    <message>
        <source>dbNoticeSetAsideUnproven</source>
        <translation>An earlier attempt to set %1 aside was cut short, and what it left could not be matched to %1 for certain. %1 is used as it stands; nothing was joined to it. These files were left beside it, untouched:
%2</translation>
    </message>
    <message>
        <source>dbNoticeFileWasLink</source>
        <translation>%1 was a link to another file. The program does not write through links: the link is kept as %2, the file it points to is left untouched, and a new, empty %1 was made.</translation>
    </message>
    <message>
        <source>dbFileLeftAside</source>
        <translation>%1 is used as it stands. An earlier set-aside of it was cut short and could not be matched; its record and files were left beside it, untouched:
%2</translation>
    </message>
    <message>
        <source>sqlfilesleft</source>
        <translation>No database is damaged, but files of an interrupted set-aside were left beside a database. Nothing was joined to them; look at them and remove them when they are no longer needed.</translation>
    </message>
    <message>
        <source>dbNoticeMessageFileNotOpen</source>
        <translation>The message database %1 cannot be opened now (%2). New messages are kept and stored as soon as it opens; the program keeps trying.</translation>
    </message>
    <message>
        <source>dbNoticeMessageFileOpened</source>
        <translation>The message database %1 is open again; the messages kept meanwhile are stored.</translation>
    </message>
    <message>
        <source>dbNoticeMessagesRefused</source>
        <translation>The message database %1 has stayed closed too long: further messages are not stored on this computer until it opens.</translation>
    </message>
    <message>
        <source>settingsNoticeNotSaved</source>
        <translation>Your settings could not be saved to %1: another program holds the file, or what stands at its lock is no lock. Changes made now may be lost; close the program&apos;s other copies and make them again.</translation>
    </message>
    <message>
        <source>dbNoticeMessagesNotStored</source>
        <translation>The message database %1 cannot be written, and the messages waiting for it cannot be kept either. Not stored on this computer: %2. Check the disk's free space and the folder's rights.</translation>
    </message>
    <message numerus="yes">
        <source>dbCountMessages</source>
        <translation>
            <numerusform>%n message</numerusform>
            <numerusform>%n messages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>dbCountChanges</source>
        <translation>
            <numerusform>%n change</numerusform>
            <numerusform>%n changes</numerusform>
        </translation>
    </message>
    <message>
        <source>dbCountMessagesAndChanges</source>
        <translation>%1 and %2</translation>
    </message>
    <message numerus="yes">
        <source>dbNoticeHeldWritesKeptAside</source>
        <translation>
            <numerusform>%n entry waiting to be stored in the message database %1 could not be read back, and is not stored (another version of the program wrote it, or the disk damaged it). It is kept as it was in %2.</numerusform>
            <numerusform>%n entries waiting to be stored in the message database %1 could not be read back, and are not stored (another version of the program wrote them, or the disk damaged them). They are kept as they were in %2.</numerusform>
        </translation>
    </message>
    <message>
        <source>dbNoticeHeldFileKeptAside</source>
        <translation>The file of messages waiting to be stored in the message database %1 was not written by this program, and was not read. It is kept as it was, as %2.</translation>
    </message>
    <message>
        <source>dbNoticeHeldFileOfAnotherAccount</source>
        <translation>The file of messages waiting to be stored in the message database %1 belongs to another account, and was not read. It is kept as it was, as %2.</translation>
    </message>
    <message>
        <source>dbReasonHeld</source>
        <translation>another program is using it</translation>
    </message>
    <message>
        <source>dbReasonDamaged</source>
        <translation>it is damaged or not a database</translation>
    </message>
    <message>
        <source>dbReasonReadOnly</source>
        <translation>it can only be read</translation>
    </message>
    <message>
        <source>dbReasonNoAccess</source>
        <translation>it cannot be reached: check the rights of the file and its folder</translation>
    </message>
    <message>
        <source>dbReasonNotMade</source>
        <translation>the file could not be made, or a file beside it that the program did not make could not be kept aside</translation>
    </message>
    <message>
        <source>dbReasonNotMadeOrMoved</source>
        <translation>the file could not be made, or what stands in its place could not be moved</translation>
    </message>
    <message>
        <source>dbReasonSideLinks</source>
        <translation>files beside it are links, and the program opens no database through a link: remove them, or put the real files in their place: %1</translation>
    </message>
    <message>
        <source>dbReasonFull</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>dbReasonDiskError</source>
        <translation>the disk reported an error</translation>
    </message>
    <message>
        <source>dbFileNotMoved</source>
        <translation>%1 could not be moved and was left as it was. Close the program and try again.</translation>
    </message>
    <message>
        <source>dbFileNoAccess</source>
        <translation>%1: this user may not open %2. Give them back to this user (or make the folder writable) and check again.</translation>
    </message>
    <message>
        <source>dbFileUnreadable</source>
        <translation>%1 could not be opened (%2).</translation>
    </message>
    <message>
        <source>setaside</source>
        <translation>Set aside</translation>
    </message>
    <message>
        <source>repairnow</source>
        <translation>Repair</translation>
    </message>
</context>
<context>
    <name>CMobileDownUrl</name>
    <message>
        <source>mobilepellow</source>
        <translation>Mobile client</translation>
    </message>
    <message>
        <source>scanToDownloadPellowMobileClient</source>
        <translation>Scan to download the mobile client</translation>
    </message>
    <message>
        <source>alsoAccessibleViaMobileBrowser</source>
        <translation>Or open in the phone's browser:</translation>
    </message>
    <message>
        <source>downloadAndInstall</source>
        <translation> to download and install</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CPassWordChang</name>
    <message>
        <source>密码修改</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>当前密码：</source>
        <translation>Current password:</translation>
    </message>
    <message>
        <source>请输入原密码</source>
        <translation>Enter your current password</translation>
    </message>
    <message>
        <source>新密码：</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>请输入新密码</source>
        <translation>Enter a new password</translation>
    </message>
    <message>
        <source>6-20个字符，可由数字、字母和符号组合。</source>
        <translation>6-20 characters: digits, letters and symbols.</translation>
    </message>
    <message>
        <source>确认密码：</source>
        <translation>Confirm:</translation>
    </message>
    <message>
        <source>请确认新密码</source>
        <translation>Enter the new password again</translation>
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
        <source>microsoftyahei</source>
        <translation>Noto Sans CJK SC</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>changePwd</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>currPwd</source>
        <translation>Current password:</translation>
    </message>
    <message>
        <source>newPwd</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>confirmPwd</source>
        <translation>Confirm:</translation>
    </message>
    <message>
        <source>inputOriginalPwd</source>
        <translation>Enter your current password</translation>
    </message>
    <message>
        <source>inputNewPwd</source>
        <translation>Enter a new password</translation>
    </message>
    <message>
        <source>confirmNewPwd</source>
        <translation>Enter the new password again</translation>
    </message>
    <message>
        <source>passWordCharacter</source>
        <translation>6-20 characters: digits, letters and symbols.</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>pwdFormatErrorAndInputAgain</source>
        <translation>Wrong password format, please enter it again</translation>
    </message>
    <message>
        <source>inputPwd</source>
        <translation>Please enter your password</translation>
    </message>
    <message>
        <source>inputNewPwdWithStar</source>
        <translation>*Please enter a new password</translation>
    </message>
    <message>
        <source>inputConfirmPwdWithStar</source>
        <translation>*Please enter the new password again</translation>
    </message>
    <message>
        <source>newPwdIsSameToOriginalAndInputAgain</source>
        <translation>The new password is the current one, please enter another</translation>
    </message>
    <message>
        <source>twoInputPwdAndInputAgain</source>
        <translation>The two passwords differ, please enter them again</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>feedbackwithlaunch</source>
        <translation>You are offline; sign in and try again</translation>
    </message>
    <message>
        <source>serverexception</source>
        <translation>The server had a problem, please try again later</translation>
    </message>
    <message>
        <source>connectservererror</source>
        <translation>Cannot reach the server, please check the network</translation>
    </message>
    <message>
        <source>userIsNotExist</source>
        <translation>*The user does not exist</translation>
    </message>
    <message>
        <source>originalPwdErrorAndInputAgain</source>
        <translation>*The current password is wrong, please enter it again</translation>
    </message>
    <message>
        <source>asteriskServerInnerError</source>
        <translation>*Internal server error</translation>
    </message>
</context>
<context>
    <name>CQuickMsgNoticeWidget</name>
    <message>
        <source>newMessagesCount</source>
        <translation>%1 new messages</translation>
    </message>
    <message>
        <source>response</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>latestMessageFrom</source>
        <translation>%1: %2</translation>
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
    <name>CSkinChangeWidget</name>
    <message>
        <source>changeskin</source>
        <translation>Change skin</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>skinSet</source>
        <translation>Themes</translation>
    </message>
    <message>
        <source>bubbleSet</source>
        <translation>Bubbles</translation>
    </message>
    <message>
        <source>bubbletip</source>
        <translation>With bubble mode on, chat messages show in the chosen bubbles</translation>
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
    <name>CVideoWindow</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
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
    <name>CaptchaPlatformWidget</name>
    <message>
        <source>CaptchaPlatformWidget</source>
        <translation>Verification</translation>
    </message>
    <message>
        <source>loadfail</source>
        <translation>Loading failed, click to retry</translation>
    </message>
</context>
<context>
    <name>ChangeMultiCompany</name>
    <message>
        <source>CannotSendSMSOutofNum</source>
        <translation>No more codes can be sent today</translation>
    </message>
    <message>
        <source>accountLock</source>
        <translation>The account is locked</translation>
    </message>
    <message>
        <source>agree</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>correctCamAdjustLight</source>
        <translation>Adjust the light or the camera</translation>
    </message>
    <message>
        <source>currentNetCannotUsed</source>
        <translation>The network is not available; check your settings</translation>
    </message>
    <message>
        <source>easierPassWithoutGlasses</source>
        <translation>Easier to pass without glasses</translation>
    </message>
    <message>
        <source>enterPasswdConfirmInformation</source>
        <translation>Enter your password to confirm</translation>
    </message>
    <message>
        <source>enterSwitchCompanyLoginPassword</source>
        <translation>Enter the login password</translation>
    </message>
    <message>
        <source>enterVerifiyCodeandValidfivemin</source>
        <translation>Enter the 6-digit code sent to %1. It is valid for 5 minutes; if it does not arrive, ask for a new one.</translation>
    </message>
    <message>
        <source>faceLogin</source>
        <translation>Face login</translation>
    </message>
    <message>
        <source>faceLoginErrorInputPasswd</source>
        <translation>Face not recognised; enter your password</translation>
    </message>
    <message>
        <source>faceLoginPellowAgreement</source>
        <translation>Face login service agreement</translation>
    </message>
    <message>
        <source>faceLoginTimeOutInputPasswd</source>
        <translation>The face scan timed out; enter your password</translation>
    </message>
    <message>
        <source>faceLoginStoppedMinimisedInputPasswd</source>
        <translation>The face scan stopped while the window was minimised; enter your password</translation>
    </message>
    <message>
        <source>faceUpdateFailed</source>
        <translation>The face could not be saved; try again</translation>
    </message>
    <message>
        <source>firstUseFaceLogin</source>
        <translation>First face login: enter your password to set up your face</translation>
    </message>
    <message>
        <source>inputPellowLoginPassword</source>
        <translation>Enter your login password</translation>
    </message>
    <message>
        <source>inputPhoneNumberError</source>
        <translation>The mobile number is not valid</translation>
    </message>
    <message>
        <source>netLinkTimeout</source>
        <translation>Network connection timed out</translation>
    </message>
    <message>
        <source>next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>passwdError</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>passwordNeedComposedOfMoreThanThreeTypes</source>
        <translation>6-20 characters: three or more of upper case, lower case, digits, symbols</translation>
    </message>
    <message>
        <source>pleaseBlink</source>
        <translation>Please blink</translation>
    </message>
    <message>
        <source>pleaseMoveFaceToRect</source>
        <translation>Move your face into the frame</translation>
    </message>
    <message>
        <source>recognition</source>
        <translation>Recognising...</translation>
    </message>
    <message>
        <source>return</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>selectCompanyToSwitch</source>
        <translation>Choose the company to switch to</translation>
    </message>
    <message>
        <source>serverexception</source>
        <translation>Server error, try again later</translation>
    </message>
    <message>
        <source>settingLoginPassword</source>
        <translation>Set a login password</translation>
    </message>
    <message>
        <source>switchBusinesses</source>
        <translation>Switch company</translation>
    </message>
    <message>
        <source>systemExceptionTryAgainLater</source>
        <translation>System error, try again later</translation>
    </message>
    <message>
        <source>verifiyCodeIncorrecTorExpired</source>
        <translation>The code is wrong or has expired</translation>
    </message>
    <message>
        <source>verifyCodeErrorInputAgain</source>
        <translation>Wrong code, enter it again</translation>
    </message>
    <message>
        <source>workingOnCameraInLightEnvironmet</source>
        <translation>Best in moderate light, without glasses</translation>
    </message>
    <message>
        <source>验证手机号</source>
        <translation>Verify your mobile number</translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation>Enter the code</translation>
    </message>
    <message>
        <source>重新获取验证码</source>
        <translation>Get a new code</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Sign in</translation>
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
    <name>CloudEmoticonManagerWidget</name>
    <message>
        <source>CloudEmoticonManagerWidget</source>
        <translation>Emoji packet manager</translation>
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
    <name>DeleteEmoGroupWidget</name>
    <message>
        <source>删除表情分组</source>
        <translation>Delete emoticon group</translation>
    </message>
    <message>
        <source>删除该组所有表情</source>
        <translation>Delete all emoticons of this group</translation>
    </message>
    <message>
        <source>删除该组时，把该组表情移动到</source>
        <translation>When deleting, move its emoticons to</translation>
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
        <source>delGroup</source>
        <translation>Delete group</translation>
    </message>
</context>
<context>
    <name>DeleteStatusWidget</name>
    <message>
        <source>该投票已删除</source>
        <translation>This vote has been deleted</translation>
    </message>
</context>
<context>
    <name>EmoticonGroupName</name>
    <message>
        <source>groupNameColon</source>
        <translation>Group name:</translation>
    </message>
    <message>
        <source>groupNameExisted</source>
        <translation>This group name already exists</translation>
    </message>
    <message>
        <source>groupNameNoNull</source>
        <translation>The group name cannot be empty</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>EmotionDetail</name>
    <message>
        <source>EmotionDetail</source>
        <translation>Emoji packet detail</translation>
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
        <translation>You can use the </translation>
    </message>
    <message>
        <source>enterpriseManageBackground</source>
        <translation>admin console</translation>
    </message>
    <message>
        <source>manageEnterpriseInformation</source>
        <translation> to manage it</translation>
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
        <translation>Please reset your password with "Forgot password" and sign in again</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Please choose</translation>
    </message>
    <message>
        <source>少于50人</source>
        <translation>Under 50 people</translation>
    </message>
    <message>
        <source>50~150人</source>
        <translation>50-150 people</translation>
    </message>
    <message>
        <source>150~500人</source>
        <translation>150-500 people</translation>
    </message>
    <message>
        <source>500~1000人</source>
        <translation>500-1,000 people</translation>
    </message>
    <message>
        <source>1000~5000人</source>
        <translation>1,000-5,000 people</translation>
    </message>
    <message>
        <source>5000~10000人</source>
        <translation>5,000-10,000 people</translation>
    </message>
    <message>
        <source>10000以上</source>
        <translation>Over 10,000 people</translation>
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
    <name>FaceUnregTips</name>
    <message>
        <source>openFaceLoginTips</source>
        <translation>Face login</translation>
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
        <source>turnOnFaceLoginNextTimeLogin</source>
        <translation>Turn on face login at your next sign-in</translation>
    </message>
    <message>
        <source>pleaseGoToMobileToCompleteFaceInfo</source>
        <translation>First enrol your face on the mobile client</translation>
    </message>
    <message>
        <source>iSetAccountAndSecurityFaceinfo</source>
        <translation>Me &gt; Settings &gt; Account and security &gt; Face</translation>
    </message>
    <message>
        <source>know</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>FavoriteChatDataMgr</name>
    <message>
        <source>cardcase</source>
        <translation>Contact card</translation>
    </message>
    <message>
        <source>cloudFile</source>
        <translation>Cloud file</translation>
    </message>
    <message>
        <source>locations</source>
        <translation>'s location</translation>
    </message>
    <message>
        <source>offlineFile</source>
        <translation>Offline file</translation>
    </message>
    <message>
        <source>otherGetYourFileSuccess</source>
        <translation>The other side received your file</translation>
    </message>
    <message>
        <source>personlocation</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>pic</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>serviceVcard</source>
        <translation>Service account card</translation>
    </message>
    <message>
        <source>shareFile</source>
        <translation>Shared file</translation>
    </message>
    <message>
        <source>unsupportedMessage</source>
        <translation>[Message type not supported here; view it on your phone]</translation>
    </message>
    <message>
        <source>video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>voiceAudio</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>vote</source>
        <translation>Vote</translation>
    </message>
</context>
<context>
    <name>FavoriteChatMsgDialog</name>
    <message>
        <source>favoriteMessageCut</source>
        <translation>This message is too long: only its beginning is shown.</translation>
    </message>
    <message>
        <source>alreadyDownloaded</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>alreadyOver</source>
        <translation>has ended</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>cannotDownloadFileForSelfOffLine</source>
        <translation>You are offline and cannot download the file</translation>
    </message>
    <message>
        <source>cannotTransmitFileForSelfOffLine</source>
        <translation>You are offline and cannot forward the file</translation>
    </message>
    <message>
        <source>cleanAtOnce</source>
        <translation>Clean up now</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>fileDeletedOrMigrated</source>
        <translation>The file may have been deleted or moved</translation>
    </message>
    <message>
        <source>filedowning</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>fileNotExist</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>folderDeletedOrMigrated</source>
        <translation>The folder may have been deleted or moved</translation>
    </message>
    <message>
        <source>folderNotExist</source>
        <translation>Folder not found</translation>
    </message>
    <message>
        <source>functionclose</source>
        <translation>This feature is switched off</translation>
    </message>
    <message>
        <source>live</source>
        <translation>The live broadcast</translation>
    </message>
    <message>
        <source>notsavefilewithnospace</source>
        <translation>Not enough disk space to save the file</translation>
    </message>
    <message>
        <source>open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>openFolder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>pellowPhoto</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>receive</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>saveas</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>selectAll</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>topic</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>transmit</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>undownloaded</source>
        <translation>Not downloaded</translation>
    </message>
</context>
<context>
    <name>FavoriteDynamicDialog</name>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>fileDownFail</source>
        <translation>The file could not be downloaded. </translation>
    </message>
    <message>
        <source>lookupOriginalPic</source>
        <translation>View original</translation>
    </message>
    <message>
        <source>newIsDeleted</source>
        <translation>This post has been deleted</translation>
    </message>
    <message>
        <source>noAccessOfDynamic</source>
        <translation>You may not view this post</translation>
    </message>
    <message>
        <source>noauthority</source>
        <translation>You do not have this permission</translation>
    </message>
    <message>
        <source>nomoments</source>
        <translation>No moments yet</translation>
    </message>
    <message>
        <source>nonotification</source>
        <translation>No notifications</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>pellowPhoto</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>saveas</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>selectAll</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>sharenew</source>
        <translation>Share something new</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>topic</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>videoMsgReDownload</source>
        <translation>Download it again?</translation>
    </message>
    <message>
        <source>youout</source>
        <translation>You have not posted anything yet</translation>
    </message>
    <message>
        <source>yourfriendout</source>
        <translation>This colleague has not posted anything yet</translation>
    </message>
    <message>
        <source>yourImIsOffline</source>
        <translation>You are offline</translation>
    </message>
</context>
<context>
    <name>FavoriteDynamicManager</name>
    <message>
        <source>checkMoreComment</source>
        <translation>More comments</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>commentnumclick</source>
        <translation> more comments, click to view</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>dynamicRead</source>
        <translation> reads</translation>
    </message>
    <message>
        <source>emotion</source>
        <translation>Emoticons</translation>
    </message>
    <message>
        <source>friends</source>
        <translation>Colleagues</translation>
    </message>
    <message>
        <source>invitechat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>launch</source>
        <translation>started</translation>
    </message>
    <message>
        <source>lookupAll</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>me</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>nocommentsofa</source>
        <translation>No comments yet</translation>
    </message>
    <message>
        <source>praise</source>
        <translation>Like</translation>
    </message>
    <message>
        <source>viewdetail</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>voteRightAway</source>
        <translation>Vote now</translation>
    </message>
    <message>
        <source>withmore</source>
        <translation>And </translation>
    </message>
</context>
<context>
    <name>FavoriteListView</name>
    <message>
        <source>commonConatct</source>
        <translation>Frequent contacts</translation>
    </message>
    <message>
        <source>favoriteNoSupport</source>
        <translation>This kind of favorite cannot be shown yet</translation>
    </message>
    <message>
        <source>lgToday</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>networkLink</source>
        <translation>Web link</translation>
    </message>
    <message>
        <source>service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>topic</source>
        <translation>Topic</translation>
    </message>
    <message>
        <source>video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>vote</source>
        <translation>Vote</translation>
    </message>
    <message>
        <source>webmessage</source>
        <translation>Web page</translation>
    </message>
    <message>
        <source>cannotTransmitFileForSelfOffLine</source>
        <translation>You are offline and cannot forward files</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>favorite_openurl</source>
        <translation>Open link</translation>
    </message>
    <message>
        <source>notdelete</source>
        <translation>You are offline and cannot delete favorites</translation>
    </message>
    <message>
        <source>notforwardoffline</source>
        <translation>You are offline and cannot forward</translation>
    </message>
    <message>
        <source>shareToFriends</source>
        <translation>Share with friends</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>transmit</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>点删除菜单</source>
        <translation>Delete menu chosen</translation>
    </message>
</context>
<context>
    <name>FavoriteUrlDialog</name>
    <message>
        <source>favoriteUrlLoadFail</source>
        <translation>The service message failed to load: it no longer exists, or check the network settings</translation>
    </message>
    <message>
        <source>favoriteUrlLoading</source>
        <translation>Loading the service message, please wait...</translation>
    </message>
</context>
<context>
    <name>FavoriteWidget</name>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>favorieteNoContent</source>
        <translation>No favorites yet</translation>
    </message>
    <message>
        <source>max</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>nosearchresult</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>searchFavorite</source>
        <translation>Search favorites</translation>
    </message>
    <message>
        <source>serviceUnavailableTryAgainLater</source>
        <translation>The system is busy; this function is temporarily unavailable</translation>
    </message>
    <message>
        <source>transmit</source>
        <translation>Forward</translation>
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
    <name>ForceVoteWidget</name>
    <message>
        <source>add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>disableChatNoVote</source>
        <translation>You are muted in this group and cannot launch a vote</translation>
    </message>
    <message>
        <source>endTime</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>forceVoteChoice</source>
        <translation> option</translation>
    </message>
    <message>
        <source>forceVoteEveryOneSee</source>
        <translation>Visible to everyone</translation>
    </message>
    <message>
        <source>forceVoteItem</source>
        <translation> choices</translation>
    </message>
    <message>
        <source>forceVoteMax</source>
        <translation>Up to </translation>
    </message>
    <message>
        <source>forceVoteModel</source>
        <translation> mode</translation>
    </message>
    <message>
        <source>forceVotePeopleSee</source>
        <translation>Visible after voting</translation>
    </message>
    <message>
        <source>forceVotePermit</source>
        <translation>Allow </translation>
    </message>
    <message>
        <source>forceVoteResTitle</source>
        <translation>Enter the vote title (up to 30 characters)</translation>
    </message>
    <message>
        <source>forceVoteResult</source>
        <translation> results</translation>
    </message>
    <message>
        <source>forceVoteTitle</source>
        <translation> title</translation>
    </message>
    <message>
        <source>forceVotedeny</source>
        <translation>No </translation>
    </message>
    <message>
        <source>launch</source>
        <translation>Launch </translation>
    </message>
    <message>
        <source>minute</source>
        <translation>min</translation>
    </message>
    <message>
        <source>multiChoice</source>
        <translation>Multiple choice</translation>
    </message>
    <message>
        <source>postfail</source>
        <translation> could not be launched</translation>
    </message>
    <message>
        <source>serviceUnavailableTryAgainLater</source>
        <translation>The service is unavailable, please try again later</translation>
    </message>
    <message>
        <source>shareTopic</source>
        <translation>topic sharing</translation>
    </message>
    <message>
        <source>singleChoice</source>
        <translation>Single choice</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>vote</source>
        <translation>Vote</translation>
    </message>
    <message>
        <source>voteAnoynmous</source>
        <translation>Anonymous</translation>
    </message>
    <message>
        <source>voteChoiceRes</source>
        <translation>Up to 50 options</translation>
    </message>
    <message>
        <source>voteEndTimeInvalid</source>
        <translation>The end time cannot be earlier than now</translation>
    </message>
    <message>
        <source>voteHour</source>
        <translation>h</translation>
    </message>
    <message>
        <source>votePrivace</source>
        <translation> privacy</translation>
    </message>
    <message>
        <source>votePublic</source>
        <translation>Public</translation>
    </message>
</context>
<context>
    <name>GrayUpdateMsgBox</name>
    <message>
        <source>忽略</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>experenceNow</source>
        <translation>Try it now</translation>
    </message>
    <message>
        <source>neverUpdate</source>
        <translation>Don't remind me</translation>
    </message>
    <message>
        <source>pellowHasPublishGrayVersion</source>
        <translation>A new version is ready to try</translation>
    </message>
    <message>
        <source>updateContent</source>
        <translation>What's new:</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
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
    <name>InnerBrowserWithNoBtn</name>
    <message>
        <source>InnerBrowserWithNoBtn</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>sendblessings</source>
        <translation>Send blessings</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Minimize</translation>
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
    <name>KvMailEmbedBrowser</name>
    <message>
        <source>KvMailEmbedBrowser</source>
        <translation>Web page</translation>
    </message>
</context>
<context>
    <name>KvMailInnerBrowner</name>
    <message>
        <source>KvMailInnerBrowner</source>
        <translation>In-app browser</translation>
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
    <name>MainWindowWarn</name>
    <message>
        <source>closemainpanel</source>
        <translation>Close main panel</translation>
    </message>
    <message>
        <source>leavetip</source>
        <translation>Colleague has left</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>heHasLeaveOffice</source>
        <translation>This person has left the company. You can:</translation>
    </message>
    <message>
        <source>lookupHistoryMsg</source>
        <translation>View message history</translation>
    </message>
    <message>
        <source>deleteContact</source>
        <translation>Delete the contact</translation>
    </message>
    <message>
        <source>noremind</source>
        <translation>Don't ask again</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>hideNotExit</source>
        <translation>Hide to the notification area and keep running</translation>
    </message>
    <message>
        <source>exitAppRightNow</source>
        <translation>Exit the program</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MultiCompanyListViewDelegate</name>
    <message>
        <source>personalAccount</source>
        <translation>Personal account</translation>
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
    <name>NicknameMsg</name>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>您还没有设置昵称！</source>
        <translation>You have not set a nickname yet!</translation>
    </message>
    <message>
        <source>（设置昵称有助于更好的沟通！）</source>
        <translation>(A nickname helps others know you.)</translation>
    </message>
    <message>
        <source>立即设置</source>
        <translation>Set now</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>youHaveNotSetNickname</source>
        <translation>You have not set a nickname yet!</translation>
    </message>
    <message>
        <source>setNicknameHelpCmmunication</source>
        <translation>(A nickname helps others know you.)</translation>
    </message>
    <message>
        <source>setImmediately</source>
        <translation>Set now</translation>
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
    <name>ProgrammerFace</name>
    <message>
        <source>猿脸识别</source>
        <translation>Code-monkey face check</translation>
    </message>
    <message>
        <source>首次使用刷脸登录，请先输入密码设置人脸信息</source>
        <translation>First face login: enter your password to set up your face</translation>
    </message>
    <message>
        <source>刷脸登录</source>
        <translation>Face login</translation>
    </message>
    <message>
        <source>同意</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>《刷脸登录KorvelPellow服务协议》</source>
        <translation>Face login service agreement</translation>
    </message>
    <message>
        <source>扫描成功</source>
        <translation>Scan succeeded</translation>
    </message>
    <message>
        <source>请在手机上扫脸确认登录</source>
        <translation>Confirm the login by scanning your face on the phone</translation>
    </message>
    <message>
        <source>没有通过人脸识别验证</source>
        <translation>Face verification not passed</translation>
    </message>
    <message>
        <source>请确保本人操作</source>
        <translation>Make sure you are doing this yourself</translation>
    </message>
    <message>
        <source>数据库无人脸数据</source>
        <translation>No face data on record</translation>
    </message>
    <message>
        <source>请用其他方式登录后设置人脸信息</source>
        <translation>Log in another way, then set up your face</translation>
    </message>
    <message>
        <source>请将人脸移入识别框</source>
        <translation>Move your face into the frame</translation>
    </message>
    <message>
        <source>建议在光线强度适中环境下摘掉眼镜操作</source>
        <translation>Best in moderate light, without glasses</translation>
    </message>
    <message>
        <source>Korvel提供技术支持</source>
        <translation>Technical support by Korvel</translation>
    </message>
    <message>
        <source>codeMonkeyFaceIdentify</source>
        <translation>Code-monkey face check</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>firstUseFaceLogin</source>
        <translation>First face login: enter your password to set up your face</translation>
    </message>
    <message>
        <source>inputPellowLoginPassword</source>
        <translation>Enter your Pellow login password</translation>
    </message>
    <message>
        <source>faceLoginPellowAgreement</source>
        <translation>Face login service agreement</translation>
    </message>
    <message>
        <source>workingOnCameraInLightEnvironmet</source>
        <translation>Best in moderate light, without glasses</translation>
    </message>
    <message>
        <source>easierPassWithoutGlasses</source>
        <translation>Easier to pass without glasses</translation>
    </message>
    <message>
        <source>pleaseBlink</source>
        <translation>Please blink</translation>
    </message>
    <message>
        <source>faceCheckStoppedMinimised</source>
        <translation>The face check stopped while the window was minimised. Close it and start again.</translation>
    </message>
    <message>
        <source>recognition</source>
        <translation>Recognising...</translation>
    </message>
    <message>
        <source>pleaseMoveFaceToRect</source>
        <translation>Move your face into the frame</translation>
    </message>
    <message>
        <source>correctCamAdjustLight</source>
        <translation>Adjust the light or the camera</translation>
    </message>
    <message>
        <source>passwdEntryError</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>faceRegisterFailed</source>
        <translation>Setting up your face failed</translation>
    </message>
    <message>
        <source>uploadFail</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>passcannotempty</source>
        <translation>The password cannot be empty</translation>
    </message>
    <message>
        <source>accountLock</source>
        <translation>The account is locked</translation>
    </message>
    <message>
        <source>passwdError</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>serverexception</source>
        <translation>The server had a problem, please try again later</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
</context>
<context>
    <name>ProgrammersDayWebPage</name>
    <message>
        <source>寻找程序猿界的颜值担当</source>
        <translation>Looking for the best-looking code monkey</translation>
    </message>
    <message>
        <source> 加载网页面失败</source>
        <translation> Failed to load the web page</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>max</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1分钟前</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>%1小时前</source>
        <translation>%1 h ago</translation>
    </message>
    <message>
        <source>%1天前</source>
        <translation>%1 d ago</translation>
    </message>
    <message>
        <source>%1年前</source>
        <translation>%1 yr ago</translation>
    </message>
    <message>
        <source>pictureNotAFile</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>pictureUnreadable</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>pictureNotAPicture</source>
        <translation>the file is not a picture</translation>
    </message>
    <message>
        <source>pictureTooLarge</source>
        <translation>the picture is too large (at most 16384 pixels a side and 64 megapixels)</translation>
    </message>
    <message>
        <source>pictureTooManyFrames</source>
        <translation>the animation has too many frames (at most 1000)</translation>
    </message>
    <message>
        <source>pictureBroken</source>
        <translation>the picture is damaged or incomplete</translation>
    </message>
    <message>
        <source>pictureFormatRefused</source>
        <translation>the picture's format is not accepted (only PNG, JPEG, GIF, BMP and ICO)</translation>
    </message>
    <message>
        <source>pictureTooCostly</source>
        <translation>the picture would take too much memory or time to open</translation>
    </message>
    <message>
        <source>textFileNotAFile</source>
        <translation>The file was not read: it is not a regular file</translation>
    </message>
    <message>
        <source>textFileTooLarge</source>
        <translation>The file was not read: it is larger than %1 MB</translation>
    </message>
    <message>
        <source>emoRefusedPictures</source>
        <translation>; %1 file(s) were not added because they are not pictures that can be shown (not a picture, damaged, or too large)</translation>
    </message>
    <message>
        <source>emoListNotSaved</source>
        <translation>The emoticon list could not be saved</translation>
    </message>
    <message>
        <source>emoZipTooManyEntries</source>
        <translation>; the archive holds more than %1 entries: the rest were not read</translation>
    </message>
    <message>
        <source>emoZipTooMuchInflated</source>
        <translation>; the archive&apos;s entries unpack to more than %1 MB: the rest were not read</translation>
    </message>
    <message>
        <source>emoZipRefusedRun</source>
        <translation>; %1 entries in a row were no pictures: the rest of the archive was not read</translation>
    </message>
    <message>
        <source>back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>more</source>
        <translation>More</translation>
    </message>
    <message>
        <source>openWebUrlDefault</source>
        <translation>Open in default browser</translation>
    </message>
    <message>
        <source>copyWebUrl</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>transmit</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>favorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>shareToFriends</source>
        <translation>Share with friends</translation>
    </message>
    <message>
        <source>starUser</source>
        <translation>Star user</translation>
    </message>
    <message>
        <source>embedBrowser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>downloadTitle</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>downloadSaved</source>
        <translation>The download was saved to %1.</translation>
    </message>
    <message>
        <source>downloadStopped</source>
        <translation>The download of %1 stopped before it was complete. Nothing was saved.</translation>
    </message>
    <message>
        <source>downloadNotMoved</source>
        <translation>The download could not be saved to %1. It was kept as %2.</translation>
    </message>
    <message>
        <source>downloadPlaceNotWritable</source>
        <translation>Files cannot be saved in %1. Please choose another place.</translation>
    </message>
    <message>
        <source>pageStoppedWorkingAgain</source>
        <translation>This page stopped working several times and is not reloaded again for now. Please open it again later.</translation>
    </message>
    <message>
        <source>pageStoppedWorking</source>
        <translation>This page stopped working and is not reloaded again for now. Please open it again later.</translation>
    </message>
    <message>
        <source>pageQuestionDeclined</source>
        <translation>The page asked this as a question. A page cannot hold this window, so it was answered "No".</translation>
    </message>
    <message>
        <source>pageQuestionWhileAnother</source>
        <translation>Another page is waiting for your answer to its question, so this one was answered "No".</translation>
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
        <source>max</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>korvelmail</source>
        <translation>Mail</translation>
    </message>
    <message>
        <source>onlineDoc</source>
        <translation>Online documents</translation>
    </message>
    <message>
        <source>dragonballemotion</source>
        <translation>Dragonball</translation>
    </message>
    <message>
        <source>cloudImg</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>prompImg</source>
        <translation>Promotion</translation>
    </message>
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
    <message>
        <source>saveas</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>pellowPhoto</source>
        <translation>PellowPhoto</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>added</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>addemotion</source>
        <translation>Add emojis</translation>
    </message>
    <message>
        <source>manageEmojisAdded</source>
        <translation>Manage added emojis</translation>
    </message>
    <message>
        <source>return</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>manager</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>noEmojiPacket</source>
        <translation>No emoji packets yet</translation>
    </message>
    <message>
        <source>noEmojiPacketAdded</source>
        <translation>You have not added any emoji packets yet</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>notexecuteoperation</source>
        <translation>You are offline; this cannot be done now</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>deleteSuccess</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>fail</source>
        <translation> failed</translation>
    </message>
    <message>
        <source>loadFailedPlease</source>
        <translation>Loading failed, please</translation>
    </message>
    <message>
        <source>noVote</source>
        <translation>No votes yet</translation>
    </message>
    <message>
        <source>serviceUnavailableTryAgainLater</source>
        <translation>The service is unavailable, please try again later</translation>
    </message>
    <message>
        <source>vote</source>
        <translation>Vote</translation>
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
    <name>RemidePage</name>
    <message>
        <source>linkpage</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>dearLittleKorvel</source>
        <translation>Dear </translation>
    </message>
    <message>
        <source>remindeBirthFirstLine</source>
        <translation>Today is your birthday. Happy birthday!</translation>
    </message>
    <message>
        <source>remindeBirthSecondLine</source>
        <translation>May the new year of your life bring you health and success.</translation>
    </message>
    <message>
        <source>remindeBirthLastLine</source>
        <translation>Thank you for being with us all the way.</translation>
    </message>
    <message>
        <source>clickToEnter</source>
        <translation>Enter</translation>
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
    <name>SendBlessings</name>
    <message>
        <source>sendblessings</source>
        <translation>Send blessings</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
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
    <name>SkinBubbleTableView</name>
    <message>
        <source>bubbleSet</source>
        <translation>Chat bubbles</translation>
    </message>
</context>
<context>
    <name>SkinSelectTableView</name>
    <message>
        <source>themecolor</source>
        <translation>Colour themes</translation>
    </message>
    <message>
        <source>themepersonality</source>
        <translation>Personality themes</translation>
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
    <name>SmsCodeCountdown</name>
    <message>
        <source>getVerifiyCodeAgaininSeconds</source>
        <translation>A new code can be requested in %1 s.</translation>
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
    <name>UpdateIsSearching</name>
    <message>
        <source>versionupdate</source>
        <translation>Version update</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>querying</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>update</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>updateChecking</source>
        <translation>Checking for updates......</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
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
<context>
    <name>VoteDetailWidget</name>
    <message>
        <source>投票详情</source>
        <translation>Vote details</translation>
    </message>
    <message>
        <source>系统繁忙，该功能临时关闭</source>
        <translation>The system is busy; this function is closed for now</translation>
    </message>
</context>
<context>
    <name>VoteImgAddBtn</name>
    <message>
        <source> 重新上传</source>
        <translation> Re-upload</translation>
    </message>
    <message>
        <source>forceVoteReUpLoad</source>
        <translation>Re-upload</translation>
    </message>
</context>
<context>
    <name>VoteImgUpLoad</name>
    <message>
        <source>forceVoteChoice</source>
        <translation>Option </translation>
    </message>
    <message>
        <source>imgcannotoversix</source>
        <translation>The picture cannot be 6 MB or larger</translation>
    </message>
    <message>
        <source>pic</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>picfiles</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.bmp *.gif)</translation>
    </message>
    <message>
        <source>selectpic</source>
        <translation>Choose a picture</translation>
    </message>
    <message>
        <source>uploadFail</source>
        <translation> upload failed</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>VoteInfoWidget</name>
    <message>
        <source>发起</source>
        <translation> launched</translation>
    </message>
    <message>
        <source>|</source>
        <translation>|</translation>
    </message>
    <message>
        <source>人</source>
        <translation> people</translation>
    </message>
    <message>
        <source>参与</source>
        <translation> took part</translation>
    </message>
    <message>
        <source>起止时间：</source>
        <translation>From: </translation>
    </message>
    <message>
        <source>至</source>
        <translation> to </translation>
    </message>
    <message>
        <source>transmit</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>shareToFriends</source>
        <translation>Share to moments</translation>
    </message>
    <message>
        <source>分享到论坛</source>
        <translation>Share to the forum</translation>
    </message>
    <message>
        <source>vote</source>
        <translation>Vote</translation>
    </message>
    <message>
        <source>alreadyOver</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>me</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>pellowteam</source>
        <translation>Product team</translation>
    </message>
    <message>
        <source>alreadyVoted</source>
        <translation>Voted</translation>
    </message>
    <message>
        <source>singleChoice</source>
        <translation>Single choice</translation>
    </message>
    <message>
        <source>forceVoteMax</source>
        <translation>Up to </translation>
    </message>
    <message>
        <source>forceVoteItem</source>
        <translation> choices</translation>
    </message>
    <message>
        <source>voteAnoynmous</source>
        <translation>Anonymous</translation>
    </message>
    <message>
        <source>votePublic</source>
        <translation>Public</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>deleteVoteNotice</source>
        <translation>Delete this vote? It cannot be restored.</translation>
    </message>
    <message>
        <source>exportVotingResults</source>
        <translation>Export voting results</translation>
    </message>
    <message>
        <source>cannotSearchForOtherInfoForSelfOffLine</source>
        <translation>You are offline and cannot view other people's information</translation>
    </message>
</context>
<context>
    <name>VoteItemListWidget</name>
    <message>
        <source>VoteItemListWidget</source>
        <translation>Vote options</translation>
    </message>
    <message>
        <source>voteMoreOptions</source>
        <translation>More options</translation>
    </message>
    <message>
        <source>votePrevOptions</source>
        <translation>Previous options</translation>
    </message>
</context>
<context>
    <name>VoteMsgItemWidget</name>
    <message>
        <source>Form</source>
        <translation>Vote option</translation>
    </message>
    <message>
        <source>checkoptiondetail</source>
        <translation>See who chose this option</translation>
    </message>
    <message>
        <source>offlinenooptiondetail</source>
        <translation>You are offline and cannot see who chose this option</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
</context>
<context>
    <name>VoteOptionDetail</name>
    <message>
        <source>VoteOptionDetail</source>
        <translation>Option details</translation>
    </message>
    <message>
        <source>投票选项详情</source>
        <translation>Option details</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Option: </translation>
    </message>
    <message>
        <source>点击重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>votetheoption</source>
        <translation>Voted for this option</translation>
    </message>
    <message>
        <source>serviceUnavailableTryAgainLater</source>
        <translation>The service is unavailable, please try again later</translation>
    </message>
    <message>
        <source>exportVotingOptionDetailsFailed</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>exportVotingOptionDetailsComplete</source>
        <translation>Export complete</translation>
    </message>
    <message>
        <source>exportVotingOptionDetailsCut</source>
        <translation>Only the first %1 voters were exported: there are too many to load them all</translation>
    </message>
    <message>
        <source>votingOptionDetails</source>
        <translation>Voting option details</translation>
    </message>
    <message>
        <source>jobNumber</source>
        <translation>Job number</translation>
    </message>
    <message>
        <source>userName</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>votingTime</source>
        <translation>Voting time</translation>
    </message>
</context>
<context>
    <name>VotePicItemWidget</name>
    <message>
        <source>VotePicItemWidget</source>
        <translation>Picture option</translation>
    </message>
    <message>
        <source>lookupOriginalPic</source>
        <translation>View original</translation>
    </message>
    <message>
        <source>saveas</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>pellowPhoto</source>
        <translation>Picture</translation>
    </message>
</context>
<context>
    <name>VoteWidget</name>
    <message>
        <source>发起投票</source>
        <translation>Launch vote</translation>
    </message>
    <message>
        <source>我参与的投票</source>
        <translation>Votes I took part in</translation>
    </message>
    <message>
        <source>我发起的投票</source>
        <translation>Votes I launched</translation>
    </message>
    <message>
        <source>投票</source>
        <translation>Votes</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>favoiteUrlDialog</name>
    <message>
        <source>服务消息加载中,请稍等...</source>
        <translation>Loading the service message, please wait...</translation>
    </message>
    <message>
        <source>服务消息加载失败，服务消息不存在或网络原因请检查网络设置</source>
        <translation>The service message failed to load: it no longer exists, or check the network settings</translation>
    </message>
</context>
<context>
    <name>favoriteWidget</name>
    <message>
        <source>搜索收藏</source>
        <translation>Search favorites</translation>
    </message>
    <message>
        <source>暂无收藏内容</source>
        <translation>No favorites yet</translation>
    </message>
    <message>
        <source>系统繁忙，该功能临时关闭</source>
        <translation>The system is busy; this function is temporarily unavailable</translation>
    </message>
</context>
<context>
    <name>upGrade</name>
    <message>
        <source>serviceUnavailableTryAgainLater</source>
        <translation>The service is unavailable, please try again later</translation>
    </message>
    <message>
        <source>versiondetectedfailed</source>
        <translation>Version check failed</translation>
    </message>
    <message>
        <source>connectupdateservererror</source>
        <translation>Could not reach the update server</translation>
    </message>
    <message>
        <source>inviteYouToTryTheBetaVersion</source>
        <translation>You are invited to try the beta version: </translation>
    </message>
    <message>
        <source>checkedNewVersion</source>
        <translation>New version found: </translation>
    </message>
    <message>
        <source>update</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>onekeyUpgrade</source>
        <translation>Upgrade now</translation>
    </message>
    <message>
        <source>noRemindCurrentVersion</source>
        <translation>Don't remind me of this version</translation>
    </message>
    <message>
        <source>verLowForceUpgrade</source>
        <translation>This version is too old and must be upgraded</translation>
    </message>
    <message>
        <source>versionupdated</source>
        <translation>You have the latest version</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>versionqueryfailed</source>
        <translation>Version query failed</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>updaterNotStarted</source>
        <translation>The updater could not be started, please try again later</translation>
    </message>
</context>
</TS>