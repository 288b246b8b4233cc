// A small controller: an FSM whose next state comes from a function, a task
// that fills a memory, named begin and fork blocks, and variables of the
// integer, event, real and parameter kinds.
`timescale 1ns/100ps

module control #(parameter DEPTH = 4) (
    input  wire       clk,
    input  wire       rst,
    input  wire       start,
    output reg  [1:0] state,
    output reg        busy);
  localparam IDLE = 2'd0, FILL = 2'd1, RUN = 2'd2, DONE = 2'd3;

  reg [7:0] mem [0:DEPTH-1];
  reg [1:0] slot;
  integer cycles;
  real load;
  event filled;

  function [1:0] next_state(input [1:0] current, input go, input [1:0] at, input integer count);
    case (current)
      IDLE:    next_state = go ? FILL : IDLE;
      FILL:    next_state = at == DEPTH - 1 ? RUN : FILL;
      RUN:     next_state = count >= 8 ? DONE : RUN;
      default: next_state = DONE;
    endcase
  endfunction

  task store(input [1:0] at, input [7:0] value);
    begin
      mem[at] = value;
      load = (at + 1.0) / DEPTH;
    end
  endtask

  always @(posedge clk) begin : step
    reg [7:0] pattern;
    if (rst) begin
      state <= IDLE;
      slot <= 2'd0;
      busy <= 1'b0;
      cycles = 0;
      load = 0.0;
    end else begin
      cycles = cycles + 1;
      pattern = 8'h11 * (slot + 1);
      if (state == FILL) begin
        store(slot, ~pattern);
        slot <= slot + 2'd1;
        if (slot == DEPTH - 1)
          -> filled;
      end
      state <= next_state(state, start, slot, cycles);
      busy <= state == FILL || state == RUN;
    end
  end
endmodule

module control_tb;
  reg clk = 0;
  reg rst = 1;
  reg start = 0;
  wire [1:0] state;
  wire busy;

  control #(.DEPTH(4)) dut (.clk(clk), .rst(rst), .start(start), .state(state), .busy(busy));

  always #5 clk = ~clk;

  initial begin
    $dumpfile("control.vcd");
    $dumpvars(0, control_tb);
`ifndef VERILATOR
    // Icarus dumps memory words only when they are named.
    $dumpvars(0, control_tb.dut.mem[0], control_tb.dut.mem[1], control_tb.dut.mem[2],
              control_tb.dut.mem[3]);
`endif
    fork : launch
      reg [3:0] delay;
      #12 rst = 0;
      begin
        delay = 4'd13;
        #delay start = 1;
        #20 start = 0;
      end
    join
    #150 $finish;
  end

  // Icarus names a memory word as an escaped identifier, Verilator plainly.
`ifdef VERILATOR
  `define WORD "mem"
`else
  `define WORD "\\mem"
`endif

  always @(negedge clk) begin
    $strobe("CHECK %0t control_tb.dut.state u %0d", $time, dut.state);
    $strobe("CHECK %0t control_tb.dut.busy b %b", $time, dut.busy);
    $strobe("CHECK %0t control_tb.dut.slot b %b", $time, dut.slot);
    $strobe("CHECK %0t control_tb.dut.cycles s %0d", $time, dut.cycles);
    $strobe("CHECK %0t control_tb.dut.step.pattern b %b", $time, dut.step.pattern);
    $strobe("CHECK %0t control_tb.dut.%s[0] b %b", $time, `WORD, dut.mem[0]);
    $strobe("CHECK %0t control_tb.dut.%s[1] b %b", $time, `WORD, dut.mem[1]);
    $strobe("CHECK %0t control_tb.dut.%s[2] b %b", $time, `WORD, dut.mem[2]);
    $strobe("CHECK %0t control_tb.dut.%s[3][7:0] b %b", $time, `WORD, dut.mem[3]);
    // Words start as x, which Verilog's %h writes differently: hex once known.
    if (dut.state == 2'd3) begin
      $strobe("CHECK %0t control_tb.dut.%s[0] h %h", $time, `WORD, dut.mem[0]);
      $strobe("CHECK %0t control_tb.dut.%s[3] u %0d", $time, `WORD, dut.mem[3]);
    end
    $strobe("CHECK %0t control_tb.start b %b", $time, start);
  end
endmodule
