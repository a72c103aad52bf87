/*
 * Writes small Caffe networks whose answers are known in advance, each as a prototxt text and a
 * caffemodel binary. Both come from one list of Layer values, which keeps layer names and types
 * the same in the two files. Scores follow the brightness of the picture, while boxes and
 * landmarks have zero weights and so return their biases for any picture. The public writers
 * assemble the layers, writeNet turns them into files, and ProtoWriter encodes the binary one.
 * Success is passed up as a bool, and the first failed file stops the rest.
 */
#include "CaffeModelWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// Just enough of the protobuf wire format for a Caffe NetParameter.
class ProtoWriter
{
public:
    const std::string &bytes() const { return m_bytes; }

    // Writes seven bits per byte, lowest first, with the top bit set while more follow. 300
    // becomes AC 02; 0 still takes one byte.
    void varint(std::uint64_t value)
    {
        while (value >= 0x80) {
            m_bytes.push_back(static_cast<char>((value & 0x7f) | 0x80));
            value >>= 7;
        }
        m_bytes.push_back(static_cast<char>(value));
    }
    void field(int number, const std::string &payload)
    {
        // The key is the field number shifted by three, plus wire type 2 for length-prefixed data.
        // Field 100 gives 802, written as A2 06.
        varint((static_cast<std::uint64_t>(number) << 3) | 2);
        varint(payload.size());
        m_bytes += payload;
    }
    void packedFloats(int number, const std::vector<float> &values)
    {
        std::string payload(values.size() * 4, '\0');
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(&payload[i * 4], &values[i], 4); // little-endian, as the wire format
        field(number, payload);
    }
    void packedInts(int number, const std::vector<int> &values)
    {
        // The numbers go into a writer of their own first, because their total length in bytes has
        // to be written ahead of them.
        ProtoWriter payload;
        for (int v : values)
            payload.varint(static_cast<std::uint64_t>(v));
        field(number, payload.bytes());
    }

private:
    std::string m_bytes;
};

// The number of values in data has to equal the product of the dimensions in shape.
struct Blob
{
    std::vector<int> shape;
    std::vector<float> data;
};

// Name and type go into both files, bottom, top and params only into the prototxt, and blobs only
// into the caffemodel. Caffe matches the two by layer name and expects the weights before the
// bias.
struct Layer
{
    std::string name;
    std::string type;
    std::string bottom;
    std::string top;
    std::string params; // prototxt text inside the layer
    std::vector<Blob> blobs;
};

// NetParameter: name 1, layer 100. LayerParameter: name 1, type 2, blobs 7.
// BlobProto: data 5, shape 7. BlobShape: dim 1.
std::string caffemodel(const std::string &netName, const std::vector<Layer> &layers)
{
    ProtoWriter net;
    net.field(1, netName);
    for (const Layer &layer : layers) {
        ProtoWriter l;
        l.field(1, layer.name);
        l.field(2, layer.type);
        for (const Blob &blob : layer.blobs) {
            // Nested messages are built from the inside out, since each has to be complete before
            // its length can be written.
            ProtoWriter shape;
            shape.packedInts(1, blob.shape);
            ProtoWriter b;
            b.field(7, shape.bytes());
            b.packedFloats(5, blob.data);
            l.field(7, b.bytes());
        }
        net.field(100, l.bytes());
    }
    return net.bytes();
}

std::string prototxt(const std::string &netName, int side, const std::vector<Layer> &layers)
{
    // The four input dimensions are one picture, three channels, and side by side pixels.
    std::string text = "name: \"" + netName + "\"\ninput: \"data\"\ninput_dim: 1\ninput_dim: 3\n"
                       + "input_dim: " + std::to_string(side) + "\ninput_dim: " + std::to_string(side)
                       + "\n";
    for (const Layer &layer : layers) {
        text += "layer {\n  name: \"" + layer.name + "\"\n  type: \"" + layer.type + "\"\n  bottom: \""
                + layer.bottom + "\"\n  top: \"" + layer.top + "\"\n";
        if (!layer.params.empty())
            text += "  " + layer.params + "\n";
        text += "}\n";
    }
    return text;
}

bool writeFile(const std::string &path, const std::string &contents)
{
    // If the file cannot be opened, the stream is in a failed state, the write does nothing and
    // the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(out);
}

bool writeNet(const std::string &dir, const std::string &name, int side,
              const std::vector<Layer> &layers)
{
    ::mkdir(dir.c_str(), 0755);
    // The result of mkdir is not looked at, so an existing folder is fine; a folder that could not
    // be made shows up as a failed write here.
    return writeFile(dir + "/" + name + ".prototxt", prototxt(name, side, layers))
           && writeFile(dir + "/" + name + ".caffemodel", caffemodel(name, layers));
}

// Two outputs whose difference is 8 x the mean normalised input: softmax channel 1 follows
// brightness, about 0.96 at gray level 180 and near 0 on a dark picture.
Blob brightnessWeights(const std::vector<int> &shape, int inputs)
{
    Blob blob{shape, {}};
    // With 3 inputs w is 8/6. A mean input of 0.4 then gives -1.6 and 1.6, a difference of 3.2,
    // and softmax makes that 0.96 for channel 1.
    const float w = 8.0f / (2.0f * inputs);
    blob.data.assign(static_cast<size_t>(inputs), -w);
    // Keeps the first half at -w and fills the second half with w. The shape passed in has to hold
    // 2 x inputs values.
    blob.data.resize(static_cast<size_t>(inputs) * 2, w);
    return blob;
}

Blob constant(const std::vector<int> &shape, const std::vector<float> &values)
{
    return Blob{shape, values};
}

Blob zeros(const std::vector<int> &shape)
{
    // Multiplies the dimensions to get the number of values: {4, 3} gives 12.
    size_t n = 1;
    for (int d : shape)
        n *= static_cast<size_t>(d);
    return Blob{shape, std::vector<float>(n, 0.0f)};
}

// Reads the three channel means, so the weights need outputs x 3 values and the bias needs one per
// output.
Layer fullyConnected(const std::string &name, int outputs, Blob weights, Blob bias)
{
    return Layer{name, "InnerProduct", "pooled", name,
                 "inner_product_param { num_output: " + std::to_string(outputs) + " }",
                 {std::move(weights), std::move(bias)}};
}

// The channel means of the picture: keeps the fully connected layers three inputs wide.
Layer channelMeans()
{
    return Layer{"pooled", "Pooling", "data", "pooled",
                 "pooling_param { pool: AVE global_pooling: true }", {}};
}

Layer softmax(const std::string &bottom)
{
    return Layer{"prob", "Softmax", bottom, "prob", "", {}};
}

// Scored refine or output network over side x side crops.
std::vector<Layer> refineLayers(bool withLandmarks)
{
    std::vector<Layer> layers = {
        channelMeans(),
        fullyConnected("face_score", 2, brightnessWeights({2, 3}, 3), zeros({2})),
        softmax("face_score"),
        fullyConnected("bbox_pred", 4, zeros({4, 3}), zeros({4})),
    };
    // Zero weights leave only the bias, so the ten outputs are the fixed landmarks, whatever the
    // picture.
    if (withLandmarks)
        layers.push_back(fullyConnected("landmark_pred", 10, zeros({10, 3}),
                                        constant({10}, CaffeModelWriter::boxLandmarks())));
    return layers;
}

void setPoint(std::vector<float> &shape, int index, float x, float y)
{
    // Points are stored as x, y pairs; point 105 fills entries 210 and 211, the last of 212.
    shape[2 * index] = x;
    shape[2 * index + 1] = y;
}

// Eight contour points from corner to corner: the upper lid, the far corner, the lower lid,
// so that points k and (first + 8 - (k - first)) face each other.
void setEye(std::vector<float> &shape, int first, float left, float right, float y, float half)
{
    const float width = right - left;
    setPoint(shape, first, left, y);
    // The lids are set in facing pairs at a quarter, a half and three quarters of the width. For
    // first = 66 these are 67 and 73, 68 and 72, 69 and 71, with 66 and 70 as corners.
    for (int i = 1; i <= 3; ++i) {
        const float x = left + width * i / 4.0f;
        setPoint(shape, first + i, x, y - half);
        setPoint(shape, first + 8 - i, x, y + half);
    }
    setPoint(shape, first + 4, right, y);
}

} // namespace

std::vector<float> CaffeModelWriter::boxLandmarks()
{
    // Five x, y pairs as fractions from 0 to 1: two upper points, one in the middle and two lower
    // ones.
    return {0.3f, 0.35f, 0.7f, 0.35f, 0.5f, 0.55f, 0.35f, 0.75f, 0.65f, 0.75f};
}

std::vector<float> CaffeModelWriter::faceShape()
{
    std::vector<float> shape(212, 0.0f);
    // A half ellipse from (-0.8, 0.1) through (0, 0.8) at point 16 to (0.8, 0.1); y grows
    // downwards.
    for (int i = 0; i <= 32; ++i) { // jaw line
        const double angle = M_PI * i / 32.0;
        setPoint(shape, i, static_cast<float>(-0.8 * std::cos(angle)),
                 static_cast<float>(0.1 + 0.7 * std::sin(angle)));
    }
    for (int i = 33; i <= 53; ++i) // brows and nose bridge
        setPoint(shape, i, -0.6f + 1.2f * (i - 33) / 20.0f, -0.45f);
    setPoint(shape, 54, 0.0f, 0.15f);
    for (int i = 55; i <= 65; ++i)
        setPoint(shape, i, -0.15f + 0.3f * (i - 55) / 10.0f, 0.2f);
    // Fills points 66 to 73. The lids are 0.1 apart over a width of 0.3, so the eye is open by a
    // third.
    setEye(shape, 66, -0.5f, -0.2f, -0.2f, 0.05f);
    setPoint(shape, 74, -0.35f, -0.3f);
    setEye(shape, 75, 0.2f, 0.5f, -0.2f, 0.05f);
    setPoint(shape, 83, 0.35f, -0.3f);
    // Twelve steps go once round: point 87 is the top at y 0.37 and point 93 the bottom at 0.53.
    for (int i = 84; i <= 95; ++i) { // outer lip, 84 and 90 its corners
        const double angle = M_PI * (i - 84) / 6.0;
        setPoint(shape, i, static_cast<float>(-0.25 * std::cos(angle)),
                 static_cast<float>(0.45 - 0.08 * std::sin(angle)));
    }
    setEye(shape, 96, -0.2f, 0.2f, 0.45f, 0.02f); // inner lip: open ratio 0.1
    // The last two points are the centres of the two eyes.
    setPoint(shape, 104, -0.35f, -0.2f);
    setPoint(shape, 105, 0.35f, -0.2f);
    return shape;
}

bool CaffeModelWriter::writeDetectionNets(const std::string &dir)
{
    // One kernel covers all three channels of a 12 x 12 window, 432 values; this has to agree with
    // the weight shape below.
    const int inputs = 3 * 12 * 12;
    const std::vector<Layer> proposal = {
        Layer{"face_score", "Convolution", "data", "face_score",
              "convolution_param { num_output: 2 kernel_size: 12 stride: 2 }",
              {brightnessWeights({2, 3, 12, 12}, inputs), zeros({2})}},
        softmax("face_score"),
        Layer{"bbox_pred", "Convolution", "data", "bbox_pred",
              "convolution_param { num_output: 4 kernel_size: 12 stride: 2 }",
              {zeros({4, 3, 12, 12}), zeros({4})}},
    };
    return writeNet(dir, "det1", 12, proposal) && writeNet(dir, "det2", 24, refineLayers(false))
           && writeNet(dir, "det3", 48, refineLayers(true));
}

bool CaffeModelWriter::writeAlignNet(const std::string &dir)
{
    // 212 outputs are 106 points of two coordinates, the same face shape for any picture.
    return writeNet(dir, "faceAlign_106", 112,
                    {channelMeans(),
                     fullyConnected("result", 212, zeros({212, 3}), constant({212}, faceShape()))});
}

bool CaffeModelWriter::writeEyeNet(const std::string &dir)
{
    return writeNet(dir, "eoec", 24,
                    {channelMeans(),
                     fullyConnected("eye_score", 2, brightnessWeights({2, 3}, 3), zeros({2})),
                     softmax("eye_score")});
}

// The root is made before its subfolders because mkdir creates a single level; the parent of root
// has to exist already.
bool CaffeModelWriter::writeModelFolder(const std::string &root)
{
    ::mkdir(root.c_str(), 0755);
    return writeDetectionNets(root + "/mtcnn_model") && writeAlignNet(root + "/align_model")
           && writeEyeNet(root + "/alive_model");
}
