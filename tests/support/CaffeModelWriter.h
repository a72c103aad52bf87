#pragma once

#include <string>
#include <vector>

// Writes tiny but valid Caffe networks (prototxt text and caffemodel binary) with the blob
// names and shapes of the face library's five networks. Their weights are constant: "prob"
// rises with the brightness of the picture, box regressions are 0, the output network puts
// five landmarks at fixed places in its box and the aligner yields faceShape().
class CaffeModelWriter
{
public:
    // mtcnn_model, align_model and alive_model with their six file pairs under root.
    static bool writeModelFolder(const std::string &root);
    static bool writeDetectionNets(const std::string &mtcnnDir);
    static bool writeAlignNet(const std::string &alignDir);
    static bool writeEyeNet(const std::string &aliveDir);

    // The 106 points of a frontal face, x then y, in aligned-crop units (-1 to 1).
    static std::vector<float> faceShape();
    // The five landmarks of the output network, x then y, as fractions of the box.
    static std::vector<float> boxLandmarks();
};
