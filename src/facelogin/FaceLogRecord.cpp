/*
 * Builds log records from the caller's event values and fixed client values, and turns result
 * codes into their Chinese texts. Both constructors end in fillFixedValues(), which also gives the
 * record its own copy of the code table. errorMsg() reads that copy while textOf() reads the
 * shared table, so a change to resultTexts shows in the first only.
 */
#include "facelogin/FaceLogRecord.h"

#include "common/CommonFun.h"

namespace {

// Built at the first call and then shared. The codes have gaps, such as 16, 21, 33 and 34, so
// readers must look them up with a default.
const QMap<int, QString>& resultTable()
{
    static const QMap<int, QString> table{
        {0, QStringLiteral("处理成功")},
        {1, QStringLiteral("处理出错")},
        {2, QStringLiteral("没有发现人脸")},
        {3, QStringLiteral("多个人脸")},
        {8, QStringLiteral("获取身份证图片失败")},
        {9, QStringLiteral("鉴权失败")},
        {10, QStringLiteral("Json序列化失败")},
        {11, QStringLiteral("Json反序列化失败")},
        {12, QStringLiteral("发送http请求失败")},
        {13, QStringLiteral("识别引擎返回响应不合法")},
        {14, QStringLiteral("识别引擎返回失败响应")},
        {15, QStringLiteral("重复注册")},
        {17, QStringLiteral("没有注册过照片")},
        {18, QStringLiteral("创建group失败")},
        {19, QStringLiteral("没有发现group")},
        {20, QStringLiteral("没有发现识别引擎")},
        {22, QStringLiteral("从对象存储获取object失败")},
        {23, QStringLiteral("从对象存储获取inputstream失败")},
        {24, QStringLiteral("从对象存储获取inputstream失败")},
        {25, QStringLiteral("aop异常")},
        {26, QStringLiteral("组名重复")},
        {27, QStringLiteral("未找到用户名")},
        {28, QStringLiteral("未注册")},
        {29, QStringLiteral("加密失败")},
        {30, QStringLiteral("未找到识别服务")},
        {31, QStringLiteral("没找到引擎")},
        {32, QStringLiteral("识别结果未保存")},
        {35, QStringLiteral("识别照片未保存")},
        {36, QStringLiteral("创建子库失败")},
        {37, QStringLiteral("没有此用户")},
        {38, QStringLiteral("人脸质量检测不通过")},
        {39, QStringLiteral("人脸活体检测不通过")},
        {40, QStringLiteral("无效图片")},
        {41, QStringLiteral("无效的活体场景")},
        {42, QStringLiteral("引擎不支持此功能")},
        {43, QStringLiteral("用户接口调用QPS限制")},
        {44, QStringLiteral("系统调用QPS限制")},
        {1000, QStringLiteral("请求接口超时")},
        {1001, QStringLiteral("活检失败")},
        {1002, QStringLiteral("摄像头打开失败")},
        {1003, QStringLiteral("人脸比对相似度低于0.6")},
        {1004, QStringLiteral("加载活检模型失败")},
        {1005, QStringLiteral("抓脸失败")},
    };
    return table;
}

} // namespace

FaceLogRecord::FaceLogRecord()
{
    fillFixedValues();
}

// The parameters bear the names of the members. In the initializer list the name outside the
// brackets is the member and the one inside is the parameter; in the body the plain name would
// mean the parameter.
FaceLogRecord::FaceLogRecord(const QString& userId, int node, int errorCode, int timeCost, int submitType,
                             const QString& result)
    : userId(userId)
    , errorCode(errorCode)
    , node(node)
    , timeCost(timeCost)
    , submitType(submitType)
    , result(result)
{
    fillFixedValues();
}

// Touches none of the event values, so it can run after the initializer list has set them.
void FaceLogRecord::fillFixedValues()
{
    clientType = QStringLiteral("PC");
    engineType = CommonFun::getFaceGroupId();
    clientVersion = QStringLiteral("1.1.1");
    itpName = QStringLiteral("vembro");
    mac = CommonFun::getMacAddress();
    // QMap shares its data until one side is changed, so a copy for each record costs little.
    resultTexts = resultTable();
}

// Code 2 gives "没有发现人脸"; code 16 has no entry and gives the default.
QString FaceLogRecord::textOf(int code)
{
    return resultTable().value(code, QStringLiteral("未知错误"));
}

QString FaceLogRecord::errorMsg() const
{
    return resultTexts.value(errorCode, QStringLiteral("未知错误"));
}
