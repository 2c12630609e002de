/*
 * Opens Vulkan for the renderer and creates buffers and images on it. The constructor builds
 * instance, surface, device and queue in that order, choosing one queue family that serves
 * drawing, uploads and, with a window, presenting. It also makes the command pool and fence that
 * submit_and_wait uses again for each one-off command buffer. Buffers and images go back through
 * destroy while the context still exists, because release tears down the device they belong to. A
 * failed setup step throws Fatal after undoing the steps before it.
 */
#include "engine/render/vulkan_context.h"

// Vulkan structures are initialised as {sType}, leaving every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <SDL.h>
#include <SDL_vulkan.h>

#include "core/fatal.h"
#include "core/log.h"

namespace brennic::render {

// Anything but VK_SUCCESS throws, including the positive status codes such as VK_TIMEOUT or
// VK_SUBOPTIMAL_KHR, so calls for which those are normal need their own handling. A fence that
// fails with VK_ERROR_OUT_OF_HOST_MEMORY gives "Vulkan error in vkCreateFence: -1".
void vk_check(VkResult result, const char* what) {
    if (result != VK_SUCCESS) {
        throw Fatal(std::string("Vulkan error in ") + what + ": " + std::to_string(int(result)));
    }
}

namespace {

// Higher is preferred. Other kinds get 0, which still beats the starting rank of -1 in the
// constructor, so such a device is taken when it is the only usable one.
int device_rank(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
        case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
        default: return 0;
    }
}

// Asks twice, as Vulkan lists require: first for the count, then for the entries.
bool has_extension(VkPhysicalDevice device, const char* name) {
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> props(count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, props.data());
    for (const auto& p : props) {
        if (std::string(p.extensionName) == name) return true;
    }
    return false;
}

}  // namespace

// A null window means offscreen: no instance extensions, no surface, and no swapchain extension on
// the device.
VulkanContext::VulkanContext(SDL_Window* window) {
    std::vector<const char*> extensions;
    if (window) {
        unsigned count = 0;
        if (!SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr)) {
            throw Fatal(std::string("Cannot start rendering: the window has no Vulkan support: ") + SDL_GetError());
        }
        extensions.resize(count);
        SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data());
    }

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "brennic";
    app.pEngineName = "brennic";
    app.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    ici.pApplicationInfo = &app;
    ici.enabledExtensionCount = uint32_t(extensions.size());
    ici.ppEnabledExtensionNames = extensions.data();
    // Stands outside the try block because a failed call creates nothing that release would have
    // to undo.
    VkResult r = vkCreateInstance(&ici, nullptr, &instance_);
    if (r != VK_SUCCESS) {
        throw Fatal("Cannot start rendering: no Vulkan driver could be loaded (vkCreateInstance error " +
                    std::to_string(int(r)) + ")");
    }

    try {
        // The surface has to exist before a device is chosen, since the loop asks each queue
        // family whether it can present to it.
        if (window && !SDL_Vulkan_CreateSurface(window, instance_, &surface_)) {
            throw Fatal(std::string("Cannot start rendering: no Vulkan surface for the window: ") + SDL_GetError());
        }

        uint32_t count = 0;
        vkEnumeratePhysicalDevices(instance_, &count, nullptr);
        std::vector<VkPhysicalDevice> devices(count);
        vkEnumeratePhysicalDevices(instance_, &count, devices.data());
        // Only a strictly higher rank replaces the choice, so the first of equals stays: with an
        // integrated GPU (3), a discrete one (4) and a second discrete one (4), the first discrete
        // GPU wins.
        int best_rank = -1;
        for (VkPhysicalDevice d : devices) {
            VkPhysicalDeviceProperties props;
            vkGetPhysicalDeviceProperties(d, &props);
            // The features switched on below are part of core Vulkan from 1.3 on, and a 1.3 device
            // must support them, so this check also stands in for a feature query.
            if (props.apiVersion < VK_API_VERSION_1_3) continue;
            if (surface_ && !has_extension(d, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) continue;
            uint32_t qcount = 0;
            vkGetPhysicalDeviceQueueFamilyProperties(d, &qcount, nullptr);
            std::vector<VkQueueFamilyProperties> families(qcount);
            vkGetPhysicalDeviceQueueFamilyProperties(d, &qcount, families.data());
            for (uint32_t i = 0; i < qcount; ++i) {
                if (!(families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)) continue;
                // Only one queue is created, so the same family has to draw and present. Separate
                // families for the two do not qualify.
                if (surface_) {
                    VkBool32 present = VK_FALSE;
                    vkGetPhysicalDeviceSurfaceSupportKHR(d, i, surface_, &present);
                    if (!present) continue;
                }
                int rank = device_rank(props.deviceType);
                if (rank > best_rank) {
                    best_rank = rank;
                    physical_ = d;
                    queue_family_ = i;
                    device_name_ = props.deviceName;
                    software_ = props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
                }
                // The rank belongs to the device, so once a family fits, the device's other
                // families cannot improve on it.
                break;
            }
        }
        if (!physical_) {
            throw Fatal("Cannot start rendering: no Vulkan 1.3 device with a graphics queue" +
                        std::string(surface_ ? " that can present to the window" : "") + " was found");
        }
        // Kept because find_memory_type searches this table for each buffer and image.
        vkGetPhysicalDeviceMemoryProperties(physical_, &memory_);

        float priority = 1.0f;
        VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        qci.queueFamilyIndex = queue_family_;
        qci.queueCount = 1;
        qci.pQueuePriorities = &priority;
        VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
        // Features stay off unless requested here. image_barrier depends on synchronization2, as
        // vkCmdPipelineBarrier2 may not be recorded without it.
        f13.dynamicRendering = VK_TRUE;
        f13.synchronization2 = VK_TRUE;
        const char* device_extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
        VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
        dci.pNext = &f13;
        dci.queueCreateInfoCount = 1;
        dci.pQueueCreateInfos = &qci;
        // With a count of 0 the name array is ignored, so an offscreen context also opens on
        // devices without a swapchain.
        dci.enabledExtensionCount = surface_ ? 1 : 0;
        dci.ppEnabledExtensionNames = device_extensions;
        r = vkCreateDevice(physical_, &dci, nullptr, &device_);
        if (r != VK_SUCCESS) {
            throw Fatal("Cannot start rendering: the Vulkan device \"" + device_name_ +
                        "\" could not be opened (error " + std::to_string(int(r)) + ")");
        }
        vkGetDeviceQueue(device_, queue_family_, 0, &queue_);

        VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // Command buffers from this pool live for a single submit_and_wait call, which is what the
        // transient flag tells the driver.
        pci.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        pci.queueFamilyIndex = queue_family_;
        vk_check(vkCreateCommandPool(device_, &pci, nullptr, &upload_pool_), "vkCreateCommandPool");
        VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        vk_check(vkCreateFence(device_, &fci, nullptr, &upload_fence_), "vkCreateFence");
        log::debug("Vulkan device: " + device_name_);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was already
        // created has to be released here.
        release();
        throw;
    }
}

VulkanContext::~VulkanContext() { release(); }

// Takes things down in the reverse order of creation and skips null handles, so it also works on a
// half-built context. The handles it clears make a second call do nothing; the fence and pool are
// only reached while device_ is set.
void VulkanContext::release() {
    if (device_) {
        // Nothing may be destroyed while the GPU still uses it.
        vkDeviceWaitIdle(device_);
        if (upload_fence_) vkDestroyFence(device_, upload_fence_, nullptr);
        if (upload_pool_) vkDestroyCommandPool(device_, upload_pool_, nullptr);
        vkDestroyDevice(device_, nullptr);
        device_ = VK_NULL_HANDLE;
    }
    if (surface_) {
        vkDestroySurfaceKHR(instance_, surface_, nullptr);
        surface_ = VK_NULL_HANDLE;
    }
    if (instance_) {
        vkDestroyInstance(instance_, nullptr);
        instance_ = VK_NULL_HANDLE;
    }
}

// Bit i of type_bits says whether memory type i is allowed, and a type must have all the requested
// flags but may have more. With type_bits 0b1010 only types 1 and 3 are considered; if type 1
// lacks a flag and type 3 has them all, the result is 3. The lowest match wins.
uint32_t VulkanContext::find_memory_type(uint32_t type_bits, VkMemoryPropertyFlags flags) const {
    for (uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
        if ((type_bits & (1u << i)) && (memory_.memoryTypes[i].propertyFlags & flags) == flags) return i;
    }
    throw Fatal("Vulkan: no suitable memory type");
}

// A host-visible buffer stays mapped for its whole life, and its memory is coherent, so writes
// through mapped need no flush. Otherwise the memory is device-local, mapped is not set, and data
// has to arrive through a copy command. Vulkan does not allow a size of 0.
Buffer VulkanContext::create_buffer(VkDeviceSize size, VkBufferUsageFlags usage, bool host_visible) {
    Buffer b;
    b.size = size;
    VkBufferCreateInfo bci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bci.size = size;
    bci.usage = usage;
    bci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vk_check(vkCreateBuffer(device_, &bci, nullptr, &b.buffer), "vkCreateBuffer");
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(device_, b.buffer, &req);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    // The driver may need more than was asked for, because of alignment, so b.size can be smaller
    // than the allocation.
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = find_memory_type(
        req.memoryTypeBits, host_visible ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                         : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vk_check(vkAllocateMemory(device_, &mai, nullptr, &b.memory), "vkAllocateMemory");
    // Offset 0, as each buffer has an allocation of its own. Drivers limit the number of
    // allocations, so prefer a few large buffers to many small ones.
    vk_check(vkBindBufferMemory(device_, b.buffer, b.memory, 0), "vkBindBufferMemory");
    if (host_visible) {
        vk_check(vkMapMemory(device_, b.memory, 0, VK_WHOLE_SIZE, 0, &b.mapped), "vkMapMemory");
    }
    return b;
}

// Does not wait for the GPU: the caller makes sure that no submitted work still uses the buffer.
// Freeing the memory also ends its mapping, and the reset makes a second call harmless.
void VulkanContext::destroy(Buffer& b) {
    if (b.buffer) vkDestroyBuffer(device_, b.buffer, nullptr);
    if (b.memory) vkFreeMemory(device_, b.memory, nullptr);
    b = Buffer{};
}

// Makes a 2D colour image with one mip level and one layer in device-local memory, together with a
// view of all of it. usage must name each later use, such as copy target or sampling.
GpuImage VulkanContext::create_image(uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage) {
    GpuImage img;
    img.format = format;
    img.width = width;
    img.height = height;
    VkImageCreateInfo ici{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    ici.imageType = VK_IMAGE_TYPE_2D;
    ici.format = format;
    ici.extent = {width, height, 1};
    ici.mipLevels = 1;
    ici.arrayLayers = 1;
    ici.samples = VK_SAMPLE_COUNT_1_BIT;
    ici.tiling = VK_IMAGE_TILING_OPTIMAL;
    ici.usage = usage;
    // The contents start undefined, so the first barrier on the image has to name UNDEFINED as its
    // old layout.
    ici.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    vk_check(vkCreateImage(device_, &ici, nullptr, &img.image), "vkCreateImage");
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device_, img.image, &req);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = find_memory_type(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vk_check(vkAllocateMemory(device_, &mai, nullptr, &img.memory), "vkAllocateMemory");
    vk_check(vkBindImageMemory(device_, img.image, img.memory, 0), "vkBindImageMemory");
    VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    vci.image = img.image;
    vci.viewType = VK_IMAGE_VIEW_TYPE_2D;
    vci.format = format;
    vci.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // The view comes last because the image must have its memory bound first.
    vk_check(vkCreateImageView(device_, &vci, nullptr, &img.view), "vkCreateImageView");
    return img;
}

void VulkanContext::destroy(GpuImage& img) {
    // The view refers to the image and the image to its memory, hence this order. As with buffers,
    // the GPU must be done with them.
    if (img.view) vkDestroyImageView(device_, img.view, nullptr);
    if (img.image) vkDestroyImage(device_, img.image, nullptr);
    if (img.memory) vkFreeMemory(device_, img.memory, nullptr);
    img = GpuImage{};
}

// Calls record at once with an open command buffer, then blocks until the GPU has finished, so the
// caller may destroy a staging buffer as soon as this returns. The pool and fence are shared
// between calls, so calls must not overlap or nest inside record.
void VulkanContext::submit_and_wait(const std::function<void(VkCommandBuffer)>& record) {
    VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    ai.commandPool = upload_pool_;
    ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ai.commandBufferCount = 1;
    VkCommandBuffer cmd;
    vk_check(vkAllocateCommandBuffers(device_, &ai, &cmd), "vkAllocateCommandBuffers");
    VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cmd, &bi);
    record(cmd);
    vk_check(vkEndCommandBuffer(cmd), "vkEndCommandBuffer");
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    si.commandBufferCount = 1;
    si.pCommandBuffers = &cmd;
    // The previous call left the fence signalled, and a fence must be unsignalled when it is
    // submitted.
    vk_check(vkResetFences(device_, 1, &upload_fence_), "vkResetFences");
    vk_check(vkQueueSubmit(queue_, 1, &si, upload_fence_), "vkQueueSubmit");
    vk_check(vkWaitForFences(device_, 1, &upload_fence_, VK_TRUE, UINT64_MAX), "vkWaitForFences");
    // The command buffer counts as in use until the fence signals, so it can be freed only after
    // the wait.
    vkFreeCommandBuffers(device_, upload_pool_, 1, &cmd);
}

// Work in src_stage finishes, and its src_access writes become visible, before dst_stage touches
// the image in its new layout. For a texture upload that means UNDEFINED to TRANSFER_DST before
// the copy, then TRANSFER_DST to SHADER_READ_ONLY with the transfer write as source and the shader
// read as destination. Passing UNDEFINED as from lets the driver discard the old pixels.
void image_barrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to,
                   VkPipelineStageFlags2 src_stage, VkAccessFlags2 src_access,
                   VkPipelineStageFlags2 dst_stage, VkAccessFlags2 dst_access) {
    VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = src_stage;
    b.srcAccessMask = src_access;
    b.dstStageMask = dst_stage;
    b.dstAccessMask = dst_access;
    b.oldLayout = from;
    b.newLayout = to;
    // No ownership moves between queue families, as the context uses only one.
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    // Colour only, first mip level and first layer, which is all that create_image makes.
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dep.imageMemoryBarrierCount = 1;
    dep.pImageMemoryBarriers = &b;
    vkCmdPipelineBarrier2(cmd, &dep);
}

}  // namespace brennic::render
