#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <vulkan/vulkan.h>

struct SDL_Window;

namespace brennic::render {

// Throws brennic::Fatal naming the call when a Vulkan call fails.
void vk_check(VkResult result, const char* what);

struct Buffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;  // set for host-visible buffers, mapped for their lifetime
    VkDeviceSize size = 0;
};

struct GpuImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Instance, device and the one graphics queue. With a window it also owns the window's surface and
// picks a queue that can present to it. Needs Vulkan 1.3 (dynamic rendering, synchronization2).
class VulkanContext {
public:
    // window may be null for offscreen rendering. Throws brennic::Fatal when no usable device exists.
    explicit VulkanContext(SDL_Window* window);
    ~VulkanContext();
    VulkanContext(const VulkanContext&) = delete;
    VulkanContext& operator=(const VulkanContext&) = delete;

    VkInstance instance() const { return instance_; }
    VkPhysicalDevice physical_device() const { return physical_; }
    VkDevice device() const { return device_; }
    VkQueue queue() const { return queue_; }
    uint32_t queue_family() const { return queue_family_; }
    VkSurfaceKHR surface() const { return surface_; }
    const std::string& device_name() const { return device_name_; }
    // A device that renders on the CPU into system memory (lavapipe, for one).
    bool software() const { return software_; }

    Buffer create_buffer(VkDeviceSize size, VkBufferUsageFlags usage, bool host_visible);
    void destroy(Buffer& buffer);
    GpuImage create_image(uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage);
    void destroy(GpuImage& image);

    // Records commands into a one-time command buffer, submits it and waits for it to finish.
    void submit_and_wait(const std::function<void(VkCommandBuffer)>& record);

private:
    void release();
    uint32_t find_memory_type(uint32_t type_bits, VkMemoryPropertyFlags flags) const;

    VkInstance instance_ = VK_NULL_HANDLE;
    VkSurfaceKHR surface_ = VK_NULL_HANDLE;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
    uint32_t queue_family_ = 0;
    VkCommandPool upload_pool_ = VK_NULL_HANDLE;
    VkFence upload_fence_ = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties memory_{};
    std::string device_name_;
    bool software_ = false;
};

// A layout transition of a whole single-level colour image, through synchronization2.
void image_barrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to,
                   VkPipelineStageFlags2 src_stage, VkAccessFlags2 src_access,
                   VkPipelineStageFlags2 dst_stage, VkAccessFlags2 dst_access);

}  // namespace brennic::render
